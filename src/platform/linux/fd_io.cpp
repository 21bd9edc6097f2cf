#include "platform/linux/fd_io.h"

#include <unistd.h>

#include "platform/common/posix_io.h"

namespace sectorama {

void UniqueFd::reset(int fd) {
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

VolumeReader volumeReaderOver(int fd) {
    return
        [fd](uint64_t byteOffset, std::span<uint8_t> buf) { return preadAll(fd, buf, byteOffset); };
}

}  // namespace sectorama
