// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/image_ntfs_enlarge.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/common/ntfs_enlarge.h"
#include "platform/common/posix_io.h"
#include "platform/common/unique_fd.h"

namespace sectorama {

namespace {

// The unit of comparison and copying; a 2.5 MiB volume is handled as chunks of 1, 1 and 0.5 MiB.
constexpr uint64_t kChunkBytes = 1024 * 1024;

// A scratch file, removed again when it goes.
class ScratchFile {
  public:
    // mkostemp replaces the XXXXXX in path_ in place, so path_ must be built before fd_, as the
    // member order ensures; when creation fails, fd() is negative.
    explicit ScratchFile(const std::filesystem::path& folder)
        : path_((folder / ".ntfs-enlarge-XXXXXX").string()),
          fd_(::mkostemp(path_.data(), O_CLOEXEC)) {}
    // The name is unlinked only if the file was made; fd_ closes the descriptor after this body
    // runs.
    ~ScratchFile() {
        if (fd_.valid()) ::unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    UniqueFd fd_;
};

bool allZero(const std::vector<uint8_t>& bytes, std::size_t count) {
    return std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count),
                       [](uint8_t b) { return b == 0; });
}

// Copies `length` bytes from `from` at fromOffset to `to` at toOffset, chunk by chunk. Chunks the
// target already holds are skipped, so that holes and unchanged data are not written.
bool copyChangedChunks(int from, uint64_t fromOffset, int to, uint64_t toOffset, uint64_t length) {
    std::vector<uint8_t> source(kChunkBytes);
    std::vector<uint8_t> target(kChunkBytes);
    for (uint64_t done = 0; done < length;) {
        const std::size_t count = static_cast<std::size_t>(std::min(kChunkBytes, length - done));
        if (preadAll(from, std::span(source).first(count), fromOffset + done) != count)
            return false;
        // When fewer bytes can be read from the target than the chunk holds, the chunk counts as
        // unchanged only if the source chunk is all zeros.
        const std::size_t present = preadAll(to, std::span(target).first(count), toOffset + done);
        const bool same = present == count ? std::memcmp(source.data(), target.data(), count) == 0
                                           : allZero(source, count);
        // Only chunks that differ are written.
        if (!same && pwriteAll(to, std::span<const uint8_t>(source).first(count),
                               toOffset + done) != count) {
            return false;
        }
        done += count;
    }
    return true;
}

}  // namespace

// Copies the volume's bytes into a scratch file, lets growNtfsWithNtfsresize work on that copy,
// then writes back the chunks that differ and flushes the image. The scratch file is unlinked when
// `scratch` goes out of scope on return.
NtfsEnlargement enlargeNtfsInImage(const std::filesystem::path& image, uint64_t firstByte,
                                   uint64_t byteLength, const std::filesystem::path& scratchFolder,
                                   uint64_t sizeBytes) {
    const UniqueFd opened(::open(image.c_str(), O_RDWR | O_CLOEXEC));
    if (!opened.valid()) return {false, image.string() + ": " + std::strerror(errno)};
    const int volume = opened.get();
    ScratchFile scratch(scratchFolder);
    NtfsEnlargement result;
    // ftruncate first sizes the scratch file to the volume as zeros, so zero chunks of the volume
    // already match and are not written; each step runs only if the one before it succeeded.
    if (scratch.fd() < 0 || ::ftruncate(scratch.fd(), static_cast<off_t>(byteLength)) != 0 ||
        !copyChangedChunks(volume, firstByte, scratch.fd(), 0, byteLength)) {
        result.problem = "no scratch copy of the volume could be made in " + scratchFolder.string();
    } else {
        result = growNtfsWithNtfsresize(scratch.path(), sizeBytes);
        // Writing back happens only after a successful resize, and a failure there replaces the
        // result; an unsuccessful resize result is returned unchanged.
        if (result.done && !(copyChangedChunks(scratch.fd(), 0, volume, firstByte, byteLength) &&
                             flushFd(volume))) {
            result = {false,
                      "the grown file system could not be written back to " + image.string()};
        }
    }
    return result;
}

}  // namespace sectorama
