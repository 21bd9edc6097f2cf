// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/unique_fd.h"

#include <unistd.h>

namespace sectorama {

void UniqueFd::reset(int fd) {
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

}  // namespace sectorama
