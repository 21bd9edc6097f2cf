// SPDX-License-Identifier: GPL-3.0-or-later
// How volumes and physical disks are named.
#pragma once

#include <string>
#include <string_view>

namespace sectorama {

// "\\.\" + drive, e.g. \\.\c: — the whole partition from its sector 0.
std::string volumePath(std::string_view drive);
// "\\.\PhysicalDrive" + the disk list's text, the form the log lines show.
std::string diskPath(std::string_view diskNumberText);
// "\\.\PHYSICALDRIVE" + n, the form enumeration and geometry use; the system treats both alike.
std::string diskPathUpper(int diskNumber);
// The first two characters of a drive list entry ("c: [SYSTEM]" -> "c:"); shorter text whole.
std::string driveOf(std::string_view entry);

}  // namespace sectorama
