// SPDX-License-Identifier: GPL-3.0-or-later
// A map's totals as `ddrescuelog -t` reports them: bytes and areas per status, with their share
// of the map's domain.
#pragma once

#include <cstdint>
#include <string>

#include "rescue/rescue_map.h"

namespace sectorama {

struct AreaTotal {
    uint64_t bytes = 0;
    uint64_t areas = 0;
    bool operator==(const AreaTotal&) const = default;
};

struct MapTotals {
    uint64_t currentPositionBytes = 0;
    RunPhase phase = RunPhase::Finished;
    uint32_t pass = 1;
    uint64_t domainBeginBytes = 0;  // where the first area starts
    uint64_t domainEndBytes = 0;    // where the last one ends
    uint64_t areas = 0;
    AreaTotal nonTried;
    AreaTotal rescued;
    AreaTotal nonTrimmed;
    AreaTotal nonScraped;
    AreaTotal badSector;
    uint64_t domainBytes() const { return domainEndBytes - domainBeginBytes; }
};

MapTotals mapTotals(const RescueMap& map);

// The report, line for line as ddrescuelog -t prints it for one map.
std::string mapTotalsText(const MapTotals& totals);

// ddrescuelog's byte counts: the number divided by 1000 while it is above 999,999, then an SI
// prefix and a blank ("1040 k", "72704 ").
std::string siByteCount(uint64_t bytes);

// part / whole in percent as ddrescuelog writes it: whole numbers bare ("50%"), one exact decimal
// ("87.5%"), else two decimals rounded ("0.05%", "100.00%"); the integer part at least three wide.
std::string percentText(uint64_t part, uint64_t whole);

}  // namespace sectorama
