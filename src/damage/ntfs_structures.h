// SPDX-License-Identifier: GPL-3.0-or-later
// Unreadable sectors in NTFS's own structures and in free space, each with what it means.
#pragma once

#include <vector>

#include "damage/ntfs_context.h"
#include "damage/ntfs_mft.h"
#include "damage/ntfs_scan.h"

namespace sectorama {

std::vector<StructureDamage> ntfsStructures(const NtfsContext& context, const MftLocation& mft,
                                            const NtfsScan& scan);

// The unreadable bytes of clusters that $Bitmap (its runs, `bitmapBytes` long) marks as free. A
// part of $Bitmap that cannot be read counts its clusters as used.
int64_t unreadableFreeBytes(const NtfsContext& context, const std::vector<DataRun>& bitmapRuns,
                            int64_t bitmapBytes);

}  // namespace sectorama
