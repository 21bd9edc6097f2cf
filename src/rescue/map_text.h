// SPDX-License-Identifier: GPL-3.0-or-later
// The mapfile as GNU ddrescue writes it: comment lines, the status line, then one line per area
// with positions and sizes as 0x-prefixed hexadecimal byte counts.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rescue/rescue_map.h"

namespace sectorama {

// Who wrote a map, for its comment lines.
struct MapOrigin {
    std::string commandLine;  // the command that ran, as typed; or empty
    std::string window;       // the window whose run it was, when no command line ran
    std::chrono::sys_seconds startTime{};
    // What was read and where it went (mapSourceText), so that a run that carries on from the
    // map can tell that it is its own; empty when not given.
    std::string source = {};
    std::string target = {};
};

// The comment fields of a map this program wrote, as rescueMapText writes them.
inline constexpr const char* kMapSourceField = "Source";
inline constexpr const char* kMapTargetField = "Target";

// The value of the comment line "# NAME: value" in a map's text; nullopt when it has none.
std::optional<std::string> mapCommentField(std::string_view text, std::string_view name);

// A position or size as ddrescue writes it: "0x" and at least eight upper-case hex digits.
std::string mapNumberText(uint64_t value);

std::string rescueMapText(const RescueMap& map, const MapOrigin& origin);

}  // namespace sectorama
