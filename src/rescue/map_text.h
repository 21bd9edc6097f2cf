// The mapfile as GNU ddrescue writes it: comment lines, the status line, then one line per area
// with positions and sizes as 0x-prefixed hexadecimal byte counts.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "rescue/rescue_map.h"

namespace sectorama {

// Who wrote a map, for its comment lines.
struct MapOrigin {
    std::string commandLine;  // the command that ran, as typed; or empty
    std::string window;       // the window whose run it was, when no command line ran
    std::chrono::sys_seconds startTime{};
};

// A position or size as ddrescue writes it: "0x" and at least eight upper-case hex digits.
std::string mapNumberText(uint64_t value);

std::string rescueMapText(const RescueMap& map, const MapOrigin& origin);

}  // namespace sectorama
