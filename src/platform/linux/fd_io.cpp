#include "platform/linux/fd_io.h"

#include <unistd.h>

#include <cerrno>

namespace sectorama {

void UniqueFd::reset(int fd) {
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

namespace {

template <typename Byte, typename Transfer>
std::size_t transferAll(uint64_t byteOffset, std::span<Byte> buf, Transfer transfer) {
    std::size_t done = 0;
    while (done < buf.size()) {
        const ssize_t n =
            transfer(buf.data() + done, buf.size() - done, static_cast<off_t>(byteOffset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

std::size_t preadAll(int fd, uint64_t byteOffset, std::span<uint8_t> buf) {
    return transferAll(byteOffset, buf,
                       [fd](uint8_t* p, std::size_t n, off_t at) { return ::pread(fd, p, n, at); });
}

std::size_t pwriteAll(int fd, uint64_t byteOffset, std::span<const uint8_t> buf) {
    return transferAll(byteOffset, buf, [fd](const uint8_t* p, std::size_t n, off_t at) {
        return ::pwrite(fd, p, n, at);
    });
}

VolumeReader volumeReaderOver(int fd) {
    return
        [fd](uint64_t byteOffset, std::span<uint8_t> buf) { return preadAll(fd, byteOffset, buf); };
}

}  // namespace sectorama
