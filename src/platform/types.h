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

// The published DISK_GEOMETRY structure; all zeros when it cannot be read.
struct DiskGeometry {
    int64_t cylinders = 0;
    uint32_t mediaType = 0;
    uint32_t tracksPerCylinder = 0;
    uint32_t sectorsPerTrack = 0;
    uint32_t bytesPerSector = 0;
};

// What FSCTL_GET_VOLUME_BITMAP returns: one bit per cluster from startingLcn, bit n%8 of byte
// n/8, 1 = in use. Bits at and beyond bitmapSize clusters are zero.
struct VolumeBitmap {
    int64_t startingLcn = 0;
    int64_t bitmapSize = 0;  // in clusters
    std::vector<uint8_t> bytes;
};

// One entry of a drive list: the drive ("c:") and the text the list shows ("c: [SYSTEM]").
struct DriveEntry {
    std::string drive;
    std::string entry;
};

}  // namespace sectorama
