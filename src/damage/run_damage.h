// SPDX-License-Identifier: GPL-3.0-or-later
// What a run that left sectors unread cost in files: the damaged-files reports of the FAT and
// NTFS volumes it read, made from its rescue map once it is over, and the log lines that say so.
#pragma once

#include <string>
#include <vector>

#include "damage/damage_listing.h"
#include "platform/platform.h"
#include "rescue/rescue_map.h"
#include "views/operation_view.h"

namespace sectorama {

// An image of `drive` written to imagePath: the image holds what was read, the map says what not.
// fileSystemBytes: the whole file system's size; a truncated image left out the free clusters
// past its end on purpose, so they are no damage (they read as zeros).
std::vector<VolumeDamage> imageRunDamage(Platform& platform, const RescueMap& map,
                                         const std::string& drive, const std::string& imagePath,
                                         int64_t fileSystemBytes);

// A run over a whole disk (a copy, a surface test), whose map covers the disk from sector 0:
// each primary partition of the master boot record read from disk `diskNumber` ("1"; the copy's
// target, or the disk tested).
std::vector<VolumeDamage> diskRunDamage(Platform& platform, const RescueMap& map,
                                        const std::string& diskNumber);

// True when the map marks any byte as not rescued.
bool leftUnread(const RescueMap& map);

// "Damaged files: N", then a line per volume with its summary and per remark; nothing when the
// reports are empty.
void logDamage(OperationView& view, const std::vector<VolumeDamage>& volumes);

}  // namespace sectorama
