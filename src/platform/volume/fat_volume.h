// SPDX-License-Identifier: GPL-3.0-or-later
// FAT12/16/32 as Windows reports it: the data clusters counted from FAT cluster 2, one bitmap
// bit per data cluster, set when the cluster's FAT entry is non-zero.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/types.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

// The BPB values the reader needs, already checked against each other.
struct FatLayout {
    uint32_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t reservedSectors = 0;
    uint32_t fatCount = 0;
    uint32_t rootEntries = 0;
    uint64_t sectorsPerFat = 0;
    uint64_t totalSectors = 0;
    uint64_t clusterCount = 0;  // data clusters; FAT cluster n is bitmap bit n - 2
    int entryBits = 0;          // 32 for the FAT32 layout, else 12 or 16 by the cluster count
};

// The layout of a FAT boot sector, or nullopt when the BPB fails the sanity checks the system
// applies before it calls a volume FAT (or its FAT cannot hold an entry per cluster).
std::optional<FatLayout> fatLayout(std::span<const uint8_t> bootSector);

// Reads the first FAT in large chunks; a sector of it that cannot be read is taken from the next
// copy that can give it. A sector that no copy gives is counted in the bitmap's `unreadable`,
// and every cluster whose entry has bits in it is set as used. nullopt when the first FAT does
// not lie inside the volume's volumeBytes bytes.
std::optional<VolumeBitmap> readFatBitmap(const VolumeReader& read, const FatLayout& layout,
                                          uint64_t volumeBytes);

}  // namespace sectorama
