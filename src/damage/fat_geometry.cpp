// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/fat_geometry.h"

#include "platform/volume/le_fields.h"

namespace sectorama {

std::optional<FatGeometry> fatGeometry(std::span<const uint8_t> boot) {
    const std::optional<FatLayout> layout = fatLayout(boot);
    if (!layout) return std::nullopt;
    FatGeometry g;
    g.layout = *layout;
    g.fat32 = layout->entryBits == 32;
    g.sectorBytes = layout->bytesPerSector;
    g.clusterBytes = g.sectorBytes * layout->sectorsPerCluster;
    g.fatStart = int64_t{layout->reservedSectors} * g.sectorBytes;
    g.fatBytes = static_cast<int64_t>(layout->sectorsPerFat) * g.sectorBytes;
    g.endCluster = layout->clusterCount + 2;
    const auto entryBytes =
        static_cast<int64_t>((g.endCluster * static_cast<uint64_t>(layout->entryBits) + 7) / 8);
    g.tableBytes = (entryBytes + g.sectorBytes - 1) / g.sectorBytes * g.sectorBytes;
    g.rootStart = g.fatStart + int64_t{layout->fatCount} * g.fatBytes;
    g.rootBytes = g.fat32 ? 0
                          : (int64_t{layout->rootEntries} * 32 + g.sectorBytes - 1) /
                                g.sectorBytes * g.sectorBytes;
    g.rootCluster = g.fat32 ? le32(boot, 44) : 0;
    g.dataStart = g.rootStart + g.rootBytes;
    g.fileSystemBytes = static_cast<int64_t>(layout->totalSectors) * g.sectorBytes;
    return g;
}

}  // namespace sectorama
