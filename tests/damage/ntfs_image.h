// SPDX-License-Identifier: GPL-3.0-or-later
// NTFS image files for the damaged-files tests: a VolumeBytes over a file, making and filling an
// image through ntfs-3g, finding known bytes in it, and marking sectors unreadable in a copy.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "damage/damage_report.h"
#include "support/fuse_mount.h"
#include "support/run_tool.h"

namespace sectorama::test {

// The bytes of an image file, read with pread.
class FileVolume : public VolumeBytes {
  public:
    explicit FileVolume(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {}
    ~FileVolume() override {
        if (fd_ >= 0) ::close(fd_);
    }
    FileVolume(const FileVolume&) = delete;
    FileVolume& operator=(const FileVolume&) = delete;
    int64_t size() const override { return fd_ < 0 ? 0 : ::lseek(fd_, 0, SEEK_END); }
    bool read(int64_t offset, std::span<uint8_t> out) override {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done,
                                        static_cast<off_t>(offset + static_cast<int64_t>(done)));
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

  private:
    int fd_;
};

// A volume held in memory, for images corrupted in place.
class MemoryVolume : public VolumeBytes {
  public:
    explicit MemoryVolume(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
    bool read(int64_t offset, std::span<uint8_t> out) override {
        if (offset < 0 || offset > size() || static_cast<int64_t>(out.size()) > size() - offset)
            return false;
        std::copy_n(bytes_.begin() + offset, out.size(), out.begin());
        return true;
    }

  private:
    std::vector<uint8_t> bytes_;
};

// Why NTFS images cannot be made and filled here; empty when they can.
inline std::string missingNtfsTools() {
    if (!isRoot()) return "ntfs-3g mounts of image files need root";
    if (!haveTool("mkntfs")) return "mkntfs is not installed";
    return missingFuseSupport(FuseKind::Ntfs);
}

// Waits until no process holds `file` open (ntfs-3g lets go of an image a moment after its
// unmount returns), at most a few seconds.
inline void waitUntilClosed(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const fs::path wanted = fs::canonical(file);
    for (int round = 0; round < 400; ++round) {
        bool held = false;
        std::error_code ec;
        for (fs::directory_iterator proc("/proc", ec), end; !held && !ec && proc != end;
             proc.increment(ec)) {
            std::error_code fdError;
            for (fs::directory_iterator fd(proc->path() / "fd", fdError), fdEnd;
                 !held && !fdError && fd != fdEnd; fd.increment(fdError)) {
                std::error_code linkError;
                held = fs::read_symlink(fd->path(), linkError) == wanted;
            }
        }
        if (!held) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

// A fresh NTFS image of `bytes` bytes (512-byte sectors, 4 KiB clusters); the tool's words when
// it fails.
inline std::string makeNtfsImage(const std::filesystem::path& image, int64_t bytes) {
    { std::ofstream file(image, std::ios::binary); }
    std::filesystem::resize_file(image, static_cast<uintmax_t>(bytes));
    const ToolResult made =
        runTool({"mkntfs", "-F", "-f", "-q", "-s", "512", "-c", "4096", image.string()});
    return made.exitCode == 0 ? std::string{} : made.output;
}

// Mounts the image through ntfs-3g, lets `fill` write into the mount, and unmounts it, waiting
// until the daemon has let go of the image. The daemon's words when it cannot mount.
inline std::string fillNtfsImage(const std::filesystem::path& image,
                                 const std::filesystem::path& dir,
                                 const std::function<void(const std::filesystem::path&)>& fill) {
    {
        FuseMount mount(FuseKind::Ntfs, image.string(), dir);
        if (!mount.mounted()) return "ntfs-3g could not mount the image: " + mount.problem();
        fill(dir);
        ::sync();
    }
    waitUntilClosed(image);
    return {};
}

// Deterministic bytes that differ from file to file: what a test file holds.
inline std::vector<uint8_t> contentOf(const std::string& name, std::size_t size) {
    std::mt19937_64 random(std::hash<std::string>{}(name));
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// What can be read of a file (nothing past a read error).
inline std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    std::vector<char> chunk(1 << 20);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
    return bytes;
}

inline void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The offsets (multiples of `align`) at which `block` starts in `image` and `holds` is true.
inline std::vector<int64_t> findBlocks(const std::vector<uint8_t>& image, std::size_t align,
                                       std::size_t block,
                                       const std::function<bool(std::span<const uint8_t>)>& holds) {
    std::vector<int64_t> found;
    for (std::size_t at = 0; at + block <= image.size(); at += align) {
        if (holds(std::span(image).subspan(at, block))) found.push_back(static_cast<int64_t>(at));
    }
    return found;
}

inline bool contains(std::span<const uint8_t> haystack, std::span<const uint8_t> needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// A name as NTFS stores it (UTF-16LE; the test names are ASCII).
inline std::vector<uint8_t> utf16Of(const std::string& ascii) {
    std::vector<uint8_t> out;
    for (const char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// Writes 0xF6 over each range of the image, as an imager fills what it could not read.
inline void fillUnreadable(const std::filesystem::path& image,
                           const std::vector<ByteRange>& ranges) {
    std::fstream file(image, std::ios::binary | std::ios::in | std::ios::out);
    for (const ByteRange& r : ranges) {
        const std::string filler(static_cast<std::size_t>(r.size()), '\xF6');
        file.seekp(r.begin);
        file.write(filler.data(), static_cast<std::streamsize>(filler.size()));
    }
}

}  // namespace sectorama::test
