// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/run_map.h"

#include "rescue/map_file.h"

namespace sectorama {

std::chrono::sys_seconds runStartTime() {
    // Truncated to whole seconds, so the map's start time and a disk run's map name agree.
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}

void writeRunMaps(Platform& platform, OperationView& view, const MapRecorder& recorder,
                  const MapOrigin& origin, const std::vector<std::string>& paths) {
    // The map is built once, so every path gets the same map; a failure at one path is logged and
    // the others are still written.
    const RescueMap map = recorder.map();
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        if (const auto problem = writeRescueMapFile(platform, path, map, origin))
            view.log("The rescue map could not be written: " + *problem);
    }
}

}  // namespace sectorama
