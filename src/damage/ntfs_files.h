// SPDX-License-Identifier: GPL-3.0-or-later
// The damaged files and folders of the pass over the MFT, with their paths, merged per file and
// part and sorted by path then part.
#pragma once

#include <vector>

#include "damage/ntfs_context.h"
#include "damage/ntfs_mft.h"
#include "damage/ntfs_scan.h"

namespace sectorama {

std::vector<DamagedFile> ntfsDamagedFiles(const NtfsContext& context, const MftLocation& mft,
                                          NtfsScan& scan);

}  // namespace sectorama
