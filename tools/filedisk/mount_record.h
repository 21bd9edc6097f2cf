// What filedisk records for an attached letter, so that /umount undoes exactly that: one
// "key=value" line each.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace filedisk {

struct MountRecord {
    std::string deviceNumber;          // as given to /mount
    std::filesystem::path image;       // the image file, absolute
    std::string loopDevice;            // "/dev/loop3"
    std::filesystem::path mountPoint;  // "/media/sectorama/x"
    std::string driver;                // "fusefat", "ntfs-3g", "vfat", "ntfs3"
    bool readOnly = false;
};

// Written to a temporary file and renamed over `file`, so a reader never sees half a record.
bool writeRecord(const std::filesystem::path& file, const MountRecord& record);
// nullopt when there is none, or it lacks the image, loop device or mount point.
std::optional<MountRecord> readRecord(const std::filesystem::path& file);

}  // namespace filedisk
