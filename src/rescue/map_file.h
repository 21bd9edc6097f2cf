// SPDX-License-Identifier: GPL-3.0-or-later
// Rescue maps as files, read and written through the platform.
#pragma once

#include <string>

#include "platform/platform.h"
#include "rescue/map_parse.h"
#include "rescue/map_text.h"

namespace sectorama {

// A map of a badly damaged disk runs to millions of lines; a file past this is not a map.
inline constexpr uint64_t kLongestMapFile = uint64_t{256} << 20;

// The map in the file, or the problem: a line's, or why the file cannot be read (line 0).
MapParse readRescueMapFile(Platform& platform, const std::string& path);

// Writes the map in one step (the old file or the new one, never half). nullopt when done.
std::optional<std::string> writeRescueMapFile(Platform& platform, const std::string& path,
                                              const RescueMap& map, const MapOrigin& origin);

}  // namespace sectorama
