// SPDX-License-Identifier: GPL-3.0-or-later
// The small differences between the runs of the one transfer loop, side by side.
#pragma once

#include <cstdint>
#include <functional>

#include "transfer/transfer_engine.h"

namespace sectorama {

// Image creation, disk copy and the full surface test rescue: a failed read is followed up down
// to the sector, and only the sectors that stay unreadable are lost.
//
// Image creation: 0xF6 for unreadable data, the last error block, the cut of a longer old file, and
// the boot sector copy when `appendBootSectorCopy` says so after the blocks.
TransferConfig imageCreationConfig(std::function<bool()> appendBootSectorCopy);

// Restore: a box per unreadable image block, whose place on the volume keeps its old
// contents; a short remainder writes what arrived; no counts line but a lost write's; an NTFS
// image's boot sector also where the file system keeps its backup.
TransferConfig imageRestoreConfig();

// Disk copy: 0xF6 for unreadable data, the counts line, no last error block, no extra sector.
TransferConfig diskCopyConfig();

// The full surface test: reads only, or writes every block back where it came from (0xF6 for each
// sector that stays unreadable); its own sector label, mode and block size lines, and a first block
// that gives nothing ends the run. The flush interval stays near 64 MiB whatever the block size.
TransferConfig fullSurfaceTestConfig(bool readWrite, int64_t blockSectors);

}  // namespace sectorama
