// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/map_file.h"

#include "rescue/small_text_file.h"

namespace sectorama {

MapParse readRescueMapFile(Platform& platform, const std::string& path) {
    const TextFileRead read = readSmallTextFile(platform, path, kLongestMapFile);
    if (!read.text) return {std::nullopt, 0, read.problem};
    return parseRescueMap(*read.text);
}

std::optional<std::string> writeRescueMapFile(Platform& platform, const std::string& path,
                                              const RescueMap& map, const MapOrigin& origin) {
    // The text comes from rescueMapText with the run's origin, and writeSmallTextFile writes it to
    // the path.
    return writeSmallTextFile(platform, path, rescueMapText(map, origin));
}

}  // namespace sectorama
