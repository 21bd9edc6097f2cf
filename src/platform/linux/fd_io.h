// SPDX-License-Identifier: GPL-3.0-or-later
// Raw volumes read through a descriptor.
#pragma once

#include "platform/common/unique_fd.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

// A VolumeReader over fd; the fd must outlive the reader. On a block device it reads around the
// page cache: through a second descriptor opened with O_DIRECT from /proc/self/fd/N, into an
// aligned buffer, at offsets and lengths widened to whole logical sectors of the device
// (BLKSSZGET). A read that fails then takes only the sectors it asked for, never the readable
// rest of a cached page, and a sector read again one by one is asked of the device again. A
// device that refuses direct reads (EINVAL) is read through the cache from then on, as are
// regular files.
VolumeReader volumeReaderOver(int fd);

// fd's file or device again, with O_DIRECT and the given access (O_RDONLY, O_WRONLY): the same
// open file the checked descriptor reached, never a name looked up anew. Invalid when refused.
UniqueFd reopenDirect(int fd, int access);

}  // namespace sectorama
