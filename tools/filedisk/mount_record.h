// SPDX-License-Identifier: GPL-3.0-or-later
// What filedisk records for an attached letter, so that /umount undoes exactly that: one
// "key=value" line each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace filedisk {

// Which file an image was, and its size and modification time, when it was attached.
struct FileStamp {
    uint64_t device = 0;  // st_dev
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;  // st_mtim in nanoseconds
    bool operator==(const FileStamp&) const = default;
    bool sameFile(const FileStamp& other) const {
        return device == other.device && inode == other.inode;
    }
};

struct MountRecord {
    std::string deviceNumber;          // as given to /mount
    std::filesystem::path image;       // the image file, absolute
    std::string loopDevice;            // "/dev/loop3"
    std::filesystem::path mountPoint;  // "/media/sectorama/x"
    std::string driver;                // "fusefat", "ntfs-3g", "vfat", "ntfs3"
    bool readOnly = false;
    std::optional<FileStamp> attached;  // the image when it was attached; unknown in old records
};

// Written to a temporary file and renamed over `file`, so a reader never sees half a record.
bool writeRecord(const std::filesystem::path& file, const MountRecord& record);
// nullopt when there is none, or it lacks the image, loop device or mount point.
std::optional<MountRecord> readRecord(const std::filesystem::path& file);

}  // namespace filedisk
