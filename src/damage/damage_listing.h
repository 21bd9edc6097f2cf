// SPDX-License-Identifier: GPL-3.0-or-later
// The damaged-files report as the window lists it and as the user saves it: one row per damaged
// entry, plain text or CSV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "damage/damage_report.h"

namespace sectorama {

// The report of one volume that a run read: the volume as the user knows it ("c:", "disk 1,
// partition 2").
struct VolumeDamage {
    std::string volume;
    DamageReport report;
};

struct DamageRow {
    std::string volume;
    std::string path;
    int64_t unreadableBytes = 0;
    std::string damaged;  // what of it: "data", "directory entry", "MFT record", "folder index"
    std::string offsets;  // "0-4095, 65536-66047" (bytes, last included), or the note
};

// What goes before a volume's line: "c: ", "disk 1, partition 2: ", nothing for no name.
std::string volumePrefix(const std::string& volume);

std::vector<DamageRow> damageRows(const std::vector<VolumeDamage>& volumes);

// How many distinct files and folders the reports name.
int64_t damagedEntryCount(const std::vector<VolumeDamage>& volumes);

// The lines under the table: each volume's structures, free space, malformed structures and a
// report that could not be made.
std::vector<std::string> damageRemarks(const std::vector<VolumeDamage>& volumes);

// The listing as the user saves it: plain text in columns, or CSV with a header row.
std::string damageListingText(const std::vector<VolumeDamage>& volumes);
std::string damageListingCsv(const std::vector<VolumeDamage>& volumes);

}  // namespace sectorama
