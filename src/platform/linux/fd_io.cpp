// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/fd_io.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/posix_io.h"

namespace sectorama {

namespace {

// The page: enough for the memory alignment any device asks of a direct transfer.
constexpr std::size_t kBufferAlignment = 4096;
// The most one direct read asks for; a larger request is read in pieces of this size.
constexpr uint64_t kLargestDirectRead = uint64_t{4} * 1024 * 1024;

// Reads a block device around its page cache, falling back to `fd` when the device refuses.
class DirectReader {
  public:
    DirectReader(int fd, UniqueFd direct, uint64_t sectorBytes)
        : fd_(fd), direct_(std::move(direct)), sectorBytes_(sectorBytes) {}

    std::size_t read(uint64_t offset, std::span<uint8_t> out) {
        std::size_t done = 0;
        while (done < out.size() && direct_.valid()) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<uint64_t>(out.size() - done, kLargestDirectRead));
            const std::optional<std::size_t> got =
                readPiece(offset + done, out.subspan(done, want));
            if (!got) break;  // refused: through the cache from here on
            done += *got;
            if (*got < want) return done;
        }
        return done + preadAll(fd_, out.subspan(done), offset + done);
    }

  private:
    // One direct read of the whole sectors around [at, at + out.size()); the count of `out`'s
    // bytes that arrived, or nullopt when the device refuses direct reads.
    std::optional<std::size_t> readPiece(uint64_t at, std::span<uint8_t> out) {
        const uint64_t start = at - at % sectorBytes_;
        const uint64_t end = (at + out.size() + sectorBytes_ - 1) / sectorBytes_ * sectorBytes_;
        const std::span<uint8_t> aligned = alignedBuffer(static_cast<std::size_t>(end - start));
        errno = 0;
        const std::size_t got = preadAll(direct_.get(), aligned, start);
        if (got == 0 && errno == EINVAL) {
            direct_.reset();
            return std::nullopt;
        }
        const uint64_t lead = at - start;
        const std::size_t useful =
            got > lead ? static_cast<std::size_t>(std::min<uint64_t>(got - lead, out.size())) : 0;
        std::copy_n(aligned.begin() + static_cast<std::ptrdiff_t>(lead), useful, out.begin());
        return useful;
    }

    std::span<uint8_t> alignedBuffer(std::size_t bytes) {
        storage_.resize(bytes + kBufferAlignment);
        void* start = storage_.data();
        std::size_t space = storage_.size();
        std::align(kBufferAlignment, bytes, start, space);
        return {static_cast<uint8_t*>(start), bytes};
    }

    int fd_;
    UniqueFd direct_;
    uint64_t sectorBytes_;
    std::vector<uint8_t> storage_;
};

}  // namespace

UniqueFd reopenDirect(int fd, int access) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return UniqueFd(::open(self.c_str(), access | O_DIRECT | O_CLOEXEC));
}

VolumeReader volumeReaderOver(int fd) {
    struct stat st {};
    int sectorBytes = 0;
    if (::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && ::ioctl(fd, BLKSSZGET, &sectorBytes) == 0 &&
        sectorBytes > 0) {
        if (UniqueFd direct = reopenDirect(fd, O_RDONLY); direct.valid()) {
            auto reader = std::make_shared<DirectReader>(fd, std::move(direct),
                                                         static_cast<uint64_t>(sectorBytes));
            return [reader](uint64_t byteOffset, std::span<uint8_t> buf) {
                return reader->read(byteOffset, buf);
            };
        }
    }
    return
        [fd](uint64_t byteOffset, std::span<uint8_t> buf) { return preadAll(fd, buf, byteOffset); };
}

}  // namespace sectorama
