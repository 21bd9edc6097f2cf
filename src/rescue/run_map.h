// SPDX-License-Identifier: GPL-3.0-or-later
// The rescue map a run leaves behind: who ran it, where it goes, and the writing of it.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "rescue/map_recorder.h"
#include "rescue/map_text.h"
#include "views/operation_view.h"

namespace sectorama {

// How far a rescue goes, as a front end asks it.
struct RescueChoice {
    bool resume = false;  // carry on an interrupted run from its partial file and map
    bool scrape = true;   // false: stop after trimming (a quick first rescue of a dying disk)
    int retries = 0;      // passes over the unreadable sectors after scraping
};

// What a front end tells a run about its map. The run sets the start time.
struct MapRequest {
    MapOrigin origin;
    std::string path;  // a place asked for (the command line's --map FILE); empty when none
    RescueChoice rescue = {};
};

// The start of a run, to the second, for the map's comment lines and a disk run's map name.
std::chrono::sys_seconds runStartTime();

// Writes the recorder's map to every path that is not empty; a map that could not be written is
// a line in the run's log (the run's data are not affected by it).
void writeRunMaps(Platform& platform, OperationView& view, const MapRecorder& recorder,
                  const MapOrigin& origin, const std::vector<std::string>& paths);

}  // namespace sectorama
