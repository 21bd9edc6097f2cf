// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a mapfile: the ones this program writes and the ones GNU ddrescue writes (any version:
// the status line's pass field is optional), and refuses anything else with the line and the
// problem.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rescue/rescue_map.h"

namespace sectorama {

struct MapParse {
    std::optional<RescueMap> map;  // equal neighbours merged
    int64_t line = 0;              // where the problem is; 0 when it is the whole text's
    std::string problem;           // empty when the map was read
    // "line 3: the block does not start where the one before ends", or the problem alone.
    std::string message() const;
};

MapParse parseRescueMap(std::string_view text);

}  // namespace sectorama
