// SPDX-License-Identifier: GPL-3.0-or-later
// Where a FAT volume keeps its tables, its root folder and each cluster, in bytes from the
// volume's first byte, from a boot sector that passed the system's sanity checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/volume/fat_volume.h"

namespace sectorama {

struct FatGeometry {
    FatLayout layout;
    bool fat32 = false;
    int64_t sectorBytes = 0;
    int64_t clusterBytes = 0;
    int64_t fatStart = 0;    // the first FAT; copy k starts k * fatBytes later
    int64_t fatBytes = 0;    // one FAT with its unused tail
    int64_t tableBytes = 0;  // the whole sectors of a FAT that hold entries 0 .. endCluster - 1
    int64_t rootStart = 0;   // FAT12/16: the fixed root folder
    int64_t rootBytes = 0;
    uint32_t rootCluster = 0;  // FAT32: the root folder's first cluster
    int64_t dataStart = 0;
    int64_t fileSystemBytes = 0;  // every sector the boot sector counts
    uint64_t endCluster = 0;      // one past the last data cluster (data clusters start at 2)

    int64_t clusterOffset(uint64_t cluster) const {
        return dataStart + static_cast<int64_t>(cluster - 2) * clusterBytes;
    }
    int64_t dataEnd() const { return clusterOffset(endCluster); }
    // The cluster that holds volume byte `offset` of the data area.
    uint64_t clusterAt(int64_t offset) const {
        return 2 + static_cast<uint64_t>((offset - dataStart) / clusterBytes);
    }
};

std::optional<FatGeometry> fatGeometry(std::span<const uint8_t> bootSector);

}  // namespace sectorama
