// SPDX-License-Identifier: GPL-3.0-or-later
// Where an image file may be written: only on a file system that holds files over 4 GiB.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

inline constexpr const char* kDestinationTitle = "Select a different location";
inline constexpr const char* kDestinationRefused =
    "You can only save image file TO NTFS partitions!    \r\n\r\n"
    "Due to the fact that FAT and FAT32 do not support   \r\n"
    "file larger than 2 and 4 Gb, and the fact that      \r\n"
    "image files can grow quite large, Sectorama will    \r\n"
    "only write to NTFS partitions.";

// True for a file-system name (as Platform::pathFsName gives it) known to hold files over 4 GiB;
// the FAT kinds, an unknown name and an empty one are false.
bool holdsLargeFiles(std::string_view fsName);

// Judges the file system that holds `path` (a drive path by its volume, another path by the
// folder it lies in). When it is refused, shows the message and returns false.
bool checkImageDestination(Platform& platform, Messages& messages, std::string_view path);

}  // namespace sectorama
