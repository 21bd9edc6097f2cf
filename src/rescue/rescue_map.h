// SPDX-License-Identifier: GPL-3.0-or-later
// Which byte ranges of a source a run read, could not read or never tried, in the terms of GNU
// ddrescue's mapfile, so that ddrescue can carry a rescue on from where this program left it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sectorama {

// The state of one range of the source, as the mapfile's status character.
enum class AreaStatus : char {
    NonTried = '?',    // never read (an aborted run's tail, or read but not written)
    NonTrimmed = '*',  // a block-sized read failed somewhere in it; not yet split up
    NonScraped = '/',  // trimmed at both ends, the middle not yet read sector by sector
    BadSector = '-',   // sectors that failed one by one
    Finished = '+',    // read (and written)
};

// What the run that wrote a map was doing when it wrote it: the status line's character.
enum class RunPhase : char {
    Copying = '?',
    Trimming = '*',
    Scraping = '/',
    Retrying = '-',
    Filling = 'F',
    Generating = 'G',
    Finished = '+',
};

std::optional<AreaStatus> areaStatusOf(char c);
std::optional<RunPhase> runPhaseOf(char c);
// ddrescuelog's word for a phase: "copying", ..., "finished".
std::string_view runPhaseName(RunPhase phase);

struct MapArea {
    uint64_t positionBytes = 0;
    uint64_t sizeBytes = 0;
    AreaStatus status = AreaStatus::NonTried;
    uint64_t endBytes() const { return positionBytes + sizeBytes; }
    bool operator==(const MapArea&) const = default;
};

// Positions are bytes from the start of the source (the volume or disk). The areas are sorted,
// contiguous and never empty, and no two neighbours share a status.
struct RescueMap {
    uint64_t currentPositionBytes = 0;
    RunPhase phase = RunPhase::Finished;
    uint32_t pass = 1;
    std::vector<MapArea> areas;
    bool operator==(const RescueMap&) const = default;
};

// Appends an area that starts where the last one ends, merging it into the last one when their
// statuses are equal. An empty area is ignored.
void appendArea(std::vector<MapArea>& areas, const MapArea& area);

}  // namespace sectorama
