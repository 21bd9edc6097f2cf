// SPDX-License-Identifier: GPL-3.0-or-later
// Parses the paths the core opens: "\\.\c:", "\\.\PhysicalDriveN" (any case), "x:\..." files on a
// lettered volume, and host file paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sectorama {

struct ParsedPath {
    enum class Kind { Volume, Disk, DriveFile, HostFile, Invalid };
    Kind kind = Kind::Invalid;
    char letter = 0;      // Volume, DriveFile: lower-case drive letter
    int diskNumber = -1;  // Disk
    std::string rest;     // DriveFile: the part after "x:\" with '/' separators, never above the
                          // volume's root; HostFile: the path
};

ParsedPath parseDevicePath(std::string_view path);

// A disk number as the disk lists hold it: decimal digits without a leading zero ("0", "12").
// nullopt for any other text, so that no two texts name the same disk.
std::optional<int> parseDiskNumber(std::string_view text);

}  // namespace sectorama
