// SPDX-License-Identifier: GPL-3.0-or-later
// Any text through the rescue map reader. What it takes must be a well-formed map (sorted,
// contiguous, no empty area, equal neighbours merged) that the writer puts down so that it reads
// back the same, and whose totals add up to its domain.
#include <cstdlib>
#include <string_view>

#include "rescue/map_parse.h"
#include "rescue/map_text.h"
#include "rescue/map_totals.h"

using namespace sectorama;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkWellFormed(const RescueMap& map) {
    for (std::size_t i = 0; i < map.areas.size(); ++i) {
        check(map.areas[i].sizeBytes > 0);
        check(map.areas[i].endBytes() > map.areas[i].positionBytes);
        if (i == 0) continue;
        check(map.areas[i].positionBytes == map.areas[i - 1].endBytes());
        check(map.areas[i].status != map.areas[i - 1].status);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MapParse parse = parseRescueMap(text);
    if (!parse.map) {
        check(!parse.problem.empty());
        check(parse.line >= 0);
        return 0;
    }
    const RescueMap& map = *parse.map;
    checkWellFormed(map);
    const MapParse again = parseRescueMap(rescueMapText(map, {"fuzz", "", {}}));
    check(again.map.has_value() && *again.map == map);
    const MapTotals totals = mapTotals(map);
    const uint64_t sum = totals.nonTried.bytes + totals.rescued.bytes + totals.nonTrimmed.bytes +
                         totals.nonScraped.bytes + totals.badSector.bytes;
    check(sum == totals.domainBytes());
    check(!mapTotalsText(totals).empty());
    return 0;
}
