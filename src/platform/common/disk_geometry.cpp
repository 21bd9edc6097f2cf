// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/disk_geometry.h"

namespace sectorama {

namespace {

constexpr uint32_t kFixedMedia = 12;
constexpr uint32_t kRemovableMedia = 11;

}  // namespace

DiskGeometry synthesiseGeometry(uint64_t sizeBytes, uint32_t deviceSectorBytes, bool removable) {
    constexpr uint32_t kHeads = 255;
    constexpr uint32_t kSectorsPerTrack = 63;
    constexpr uint32_t kSectorBytes = 512;
    DiskGeometry geometry;
    // The size is only checked for zero; it is not otherwise used, and sectors are still counted
    // as 512 bytes.
    if (deviceSectorBytes == 0) return geometry;
    // One cylinder is 255 × 63 × 512 = 8,225,280 bytes. Example: 1,000,000,000,000 bytes give
    // 121,576 cylinders, dropping the rest.
    geometry.cylinders =
        static_cast<int64_t>(sizeBytes / (uint64_t{kHeads} * kSectorsPerTrack * kSectorBytes));
    geometry.mediaType = removable ? kRemovableMedia : kFixedMedia;
    geometry.tracksPerCylinder = kHeads;
    geometry.sectorsPerTrack = kSectorsPerTrack;
    geometry.bytesPerSector = kSectorBytes;
    return geometry;
}

}  // namespace sectorama
