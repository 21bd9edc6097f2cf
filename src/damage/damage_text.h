// SPDX-License-Identifier: GPL-3.0-or-later
// The damaged-files report as text: one line per damaged entry, structure and problem, and a
// one-line summary, for the command line and the window's log alike.
#pragma once

#include <string>
#include <vector>

#include "damage/damage_report.h"

namespace sectorama {

// "1 byte", "4096 bytes".
std::string byteCountText(int64_t bytes);

// "data", "directory entry" or "folder index".
const char* damagedPartName(DamagedPart part);

// "/DOCS/a.txt: data, 4096 bytes unreadable at 8192-12287", "free space: 512 bytes unreadable:
// ...", "problem: ...". Only the failure when the report could not be made.
std::vector<std::string> damageReportLines(const DamageReport& report);

// "3 files and 1 folder damaged", "No file or folder damaged", or the failure.
std::string damageSummary(const DamageReport& report);

}  // namespace sectorama
