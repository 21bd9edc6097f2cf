// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest file-system structures that state which clusters are used, written over the start
// of a test image, so that a restore, which reads an image's own allocation before it writes,
// takes the image for what the test means it to be.
#pragma once

#include <cstdint>
#include <filesystem>

namespace sectorama::test {

// A FAT12/16 boot sector (1 sector per cluster, 1 reserved sector, one FAT, a one-sector root
// folder) and its FAT, stating `totalSectors` and marking used every cluster in front of sector
// `usedEnd`. Sectors from the data area on keep what they held.
void writeFatAllocation(const std::filesystem::path& file, uint64_t totalSectors, uint64_t usedEnd);

// An NTFS boot sector stating `totalSectors` (8 sectors per cluster, as bootSector() gives it),
// MFT records 0 and 6 in clusters 1 and 2, and a $Bitmap marking clusters 0 to usedClusters - 1
// (at least 3: those the structures take). Sectors from 24 on keep what they held.
void writeNtfsAllocation(const std::filesystem::path& file, uint64_t totalSectors,
                         uint64_t usedClusters);

}  // namespace sectorama::test
