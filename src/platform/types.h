// SPDX-License-Identifier: GPL-3.0-or-later
// Value types shared by the platform interfaces and the core.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace sectorama {

// The published Windows constants that the open-mode table is written in; backends translate them.
inline constexpr uint32_t kGenericRead = 0x80000000u;
inline constexpr uint32_t kGenericWrite = 0x40000000u;
inline constexpr uint32_t kShareNone = 0;
inline constexpr uint32_t kShareReadWrite = 3;  // FILE_SHARE_READ | FILE_SHARE_WRITE
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kFileAttributeNormal = 0x80;
// FILE_FLAG_OPEN_REPARSE_POINT: a link at the path is not followed (the open fails on one).
inline constexpr uint32_t kFileFlagOpenReparsePoint = 0x00200000u;
// The file attribute bits the program sets and reads (GetFileAttributes, SetFileAttributes).
inline constexpr uint32_t kFileAttributeReadOnly = 0x1;
inline constexpr uint32_t kFileAttributeHidden = 0x2;
inline constexpr uint32_t kFileAttributeSystem = 0x4;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;

// What one open asks of the system: access, sharing, creation rule, flags.
struct OpenRequest {
    uint32_t desiredAccess = 0;
    uint32_t shareMode = kShareReadWrite;
    uint32_t creation = kOpenExisting;
    uint32_t flagsAndAttributes = 0;
};

// A failed system call's error, as an errno value on every backend (ENOENT = not found).
struct OsError {
    int code = 0;
    bool notFound() const { return code == ENOENT; }
};

// A program run to its end: its exit status (-1 when it could not be started or did not exit by
// itself) and what it wrote to its error stream, which says why when it failed.
struct ProgramOutcome {
    int exitStatus = -1;
    std::string errors;
    bool succeeded() const { return exitStatus == 0; }
};

// What GetFileAttributes found: the attribute bits, or the error (ENOENT: nothing there).
struct FileAttributesResult {
    OsError error;
    uint32_t attributes = 0;
    bool exists() const { return error.code == 0; }
};

// The published DISK_GEOMETRY structure; all zeros when it cannot be read.
struct DiskGeometry {
    int64_t cylinders = 0;
    uint32_t mediaType = 0;
    uint32_t tracksPerCylinder = 0;
    uint32_t sectorsPerTrack = 0;
    uint32_t bytesPerSector = 0;
};

// The part of a volume's allocation map (its FAT in every copy, or NTFS's $Bitmap) that could not
// be read: what those sectors say is unknown, so every cluster they describe counts as used.
struct UnreadableMap {
    uint64_t sectors = 0;   // map sectors of the volume's own size with no readable copy
    uint64_t clusters = 0;  // the clusters they describe, all set in the bitmap
    // Where the used clusters end by the readable parts of the map alone (last used + 1; 0 when
    // none is used): the end the bitmap would give if the unreadable sectors held nothing used.
    // 0 when every sector was read.
    uint64_t readableUsedEnd = 0;
    bool any() const { return sectors != 0; }
    bool operator==(const UnreadableMap&) const = default;
};

// What FSCTL_GET_VOLUME_BITMAP returns: one bit per cluster from startingLcn, bit n%8 of byte
// n/8, 1 = in use. Bits at and beyond bitmapSize clusters are zero.
struct VolumeBitmap {
    int64_t startingLcn = 0;
    int64_t bitmapSize = 0;  // in clusters
    std::vector<uint8_t> bytes;
    // Read from a raw volume whose map has unreadable sectors: what was counted as used for them.
    UnreadableMap unreadable = {};
};

// What a choice of a volume or a disk resolved to: the device itself, not the letter or number
// that named it, so that every later open of a run reaches the same device or is refused. Sector
// counts are in 512-byte units.
struct DeviceIdentity {
    std::string path;           // the path that was resolved: "\\.\d:", "\\.\PhysicalDrive1"
    std::string device;         // what it named: "/dev/sdb1"; on a virtual machine its image file
    bool wholeDisk = false;     // a disk, not a volume
    uint64_t deviceNumber = 0;  // the system's number for the device (Linux dev_t); 0 when none
    uint64_t firstSector = 0;   // where it starts on its disk (virtual: in its image file)
    uint64_t sectorCount = 0;   // its real capacity
    std::string medium;  // the disk's serial or WWN (a loop disk's backing file); may be empty
    std::string model;   // what the disk calls itself; empty when unknown. Not compared.
    // Where a volume begins inside `device`, in bytes, when `device` holds more than the volume (a
    // partition inside a virtual machine's disk image); 0 when `device` is the volume itself (a
    // partition's own node). Not compared: firstSector tells the same.
    uint64_t offsetInDevice = 0;

    // The same device holding the same extent of the same medium (path and model aside).
    bool sameDevice(const DeviceIdentity& other) const {
        return device == other.device && wholeDisk == other.wholeDisk &&
               deviceNumber == other.deviceNumber && firstSector == other.firstSector &&
               sectorCount == other.sectorCount && medium == other.medium;
    }
};

// What asking the system to re-read a disk's partition table gave.
struct TableReread {
    enum class Outcome {
        Done,    // the system uses the table now on the disk
        Busy,    // a partition is in use: the old table stays in force
        Failed,  // refused for another reason, given in `reason`
    };
    Outcome outcome = Outcome::Done;
    std::string reason = {};
};

// One entry of a drive list: the drive ("c:") and the text the list shows ("c: [SYSTEM]").
struct DriveEntry {
    std::string drive;
    std::string entry;
};

}  // namespace sectorama
