// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/map_text.h"

#include <cinttypes>
#include <cstdio>

#include "diagnostics/attribute_log.h"

namespace sectorama {

std::string mapNumberText(uint64_t value) {
    char text[24];
    // %08 pads to at least eight digits, so 255 gives "0x000000FF"; the 24-byte buffer holds "0x",
    // the sixteen digits of the largest value and the terminator.
    std::snprintf(text, sizeof text, "0x%08" PRIX64, value);
    return text;
}

namespace {

// A comment is one line whatever the command's arguments held.
std::string oneLine(std::string text) {
    for (char& c : text) {
        // Carriage returns are replaced too, so a value cannot end its comment line and start
        // another.
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

std::optional<std::string> mapCommentField(std::string_view text, std::string_view name) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline runs to the end of the text; at then passes text.size()
        // and ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Lines ending in "\r\n" are read the same as lines ending in "\n".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.starts_with("# ")) continue;
        line.remove_prefix(2);
        // The name must be followed directly by ": ", so the name "Source" does not match a line
        // "# Sources: x". The first matching line wins.
        if (line.starts_with(name) && line.substr(name.size()).starts_with(": "))
            return std::string(line.substr(name.size() + 2));
    }
    return std::nullopt;
}

std::string rescueMapText(const RescueMap& map, const MapOrigin& origin) {
    std::string text = "# Mapfile. Created by Sectorama version " +
                       std::to_string(SECTORAMA_VERSION_MAJOR) + "." +
                       std::to_string(SECTORAMA_VERSION_MINOR) + "." +
                       std::to_string(SECTORAMA_VERSION_PATCH) + "\n";
    // Each origin field gets a comment line only when it is not empty.
    if (!origin.commandLine.empty())
        text += "# Command line: " + oneLine(origin.commandLine) + "\n";
    if (!origin.window.empty()) text += "# Window: " + oneLine(origin.window) + "\n";
    if (!origin.source.empty())
        text += std::string("# ") + kMapSourceField + ": " + oneLine(origin.source) + "\n";
    if (!origin.target.empty())
        text += std::string("# ") + kMapTargetField + ": " + oneLine(origin.target) + "\n";
    text += "# Start time:   " + logTimeText(origin.startTime) + " UTC\n";
    text += "# current_pos  current_status  current_pass\n";
    // The phase and status enums hold the mapfile's own characters, so a cast writes them.
    text += mapNumberText(map.currentPositionBytes) + "     " + static_cast<char>(map.phase) +
            "               " + std::to_string(map.pass) + "\n";
    text += "#      pos        size  status\n";
    for (const MapArea& area : map.areas) {
        text += mapNumberText(area.positionBytes) + "  " + mapNumberText(area.sizeBytes) + "  " +
                static_cast<char>(area.status) + "\n";
    }
    return text;
}

}  // namespace sectorama
