// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/rescue_map.h"

#include <array>
#include <utility>

namespace sectorama {

namespace {

// The five area statuses, searched to turn a mapfile character back into a status.
constexpr std::array<AreaStatus, 5> kAreaStatuses{AreaStatus::NonTried, AreaStatus::NonTrimmed,
                                                  AreaStatus::NonScraped, AreaStatus::BadSector,
                                                  AreaStatus::Finished};

// The table gives both directions: runPhaseOf checks a character against it, and runPhaseName
// reads the word.
constexpr std::array<std::pair<RunPhase, std::string_view>, 7> kPhaseNames{{
    {RunPhase::Copying, "copying"},
    {RunPhase::Trimming, "trimming"},
    {RunPhase::Scraping, "scraping"},
    {RunPhase::Retrying, "retrying"},
    {RunPhase::Filling, "filling"},
    {RunPhase::Generating, "generating"},
    {RunPhase::Finished, "finished"},
}};

}  // namespace

std::optional<AreaStatus> areaStatusOf(char c) {
    for (AreaStatus s : kAreaStatuses) {
        if (static_cast<char>(s) == c) return s;
    }
    // A character that is no status gives nullopt, so a caller can reject the line that held it.
    return std::nullopt;
}

std::optional<RunPhase> runPhaseOf(char c) {
    for (const auto& [phase, name] : kPhaseNames) {
        if (static_cast<char>(phase) == c) return phase;
    }
    return std::nullopt;
}

std::string_view runPhaseName(RunPhase phase) {
    for (const auto& [p, name] : kPhaseNames) {
        if (p == phase) return name;
    }
    // Reached only for a value outside the table, such as a RunPhase cast from another character.
    return "unknown";
}

void appendArea(std::vector<MapArea>& areas, const MapArea& area) {
    // Only the status is compared, not the position: the caller must pass an area that starts
    // where the last one ends. Dropping empty areas and merging equal ones keeps the map's rules.
    if (area.sizeBytes == 0) return;
    if (!areas.empty() && areas.back().status == area.status) {
        areas.back().sizeBytes += area.sizeBytes;
        return;
    }
    areas.push_back(area);
}

}  // namespace sectorama
