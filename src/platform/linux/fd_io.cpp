#include "platform/linux/fd_io.h"

#include "platform/common/posix_io.h"

namespace sectorama {

VolumeReader volumeReaderOver(int fd) {
    return
        [fd](uint64_t byteOffset, std::span<uint8_t> buf) { return preadAll(fd, buf, byteOffset); };
}

}  // namespace sectorama
