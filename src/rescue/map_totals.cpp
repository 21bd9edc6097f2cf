// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/map_totals.h"

#include <cinttypes>
#include <cstdio>

namespace sectorama {

namespace {

using Wide = unsigned __int128;

AreaTotal& totalFor(MapTotals& totals, AreaStatus status) {
    switch (status) {
        // Finished, and any value outside the enum, counts as rescued.
        case AreaStatus::NonTried:
            return totals.nonTried;
        case AreaStatus::NonTrimmed:
            return totals.nonTrimmed;
        case AreaStatus::NonScraped:
            return totals.nonScraped;
        case AreaStatus::BadSector:
            return totals.badSector;
        case AreaStatus::Finished:
            break;
    }
    return totals.rescued;
}

// "%14s: %9sB": a right-aligned label and a byte count.
std::string labelledBytes(const char* label, uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%14s: %9sB", label, siByteCount(bytes).c_str());
    return text;
}

std::string areaCount(uint64_t areas) {
    char text[48];
    std::snprintf(text, sizeof text, ",  in %6" PRIu64 " area(s)", areas);
    return text;
}

std::string statusLine(const char* label, const AreaTotal& total, uint64_t domainBytes) {
    return labelledBytes(label, total.bytes) + areaCount(total.areas) + "  (" +
           percentText(total.bytes, domainBytes) + ")\n";
}

}  // namespace

MapTotals mapTotals(const RescueMap& map) {
    MapTotals totals;
    totals.currentPositionBytes = map.currentPositionBytes;
    totals.phase = map.phase;
    totals.pass = map.pass;
    // An empty map leaves the domain's begin and end at 0, so domainBytes is 0 and every
    // percentage prints as 0%.
    if (!map.areas.empty()) {
        totals.domainBeginBytes = map.areas.front().positionBytes;
        // The domain runs from the first area's start to the last area's end, which equals the sum
        // of the sizes when the areas are contiguous.
        totals.domainEndBytes = map.areas.back().endBytes();
    }
    totals.areas = map.areas.size();
    for (const MapArea& area : map.areas) {
        AreaTotal& total = totalFor(totals, area.status);
        total.bytes += area.sizeBytes;
        ++total.areas;
    }
    return totals;
}

std::string mapTotalsText(const MapTotals& totals) {
    const uint64_t domain = totals.domainBytes();
    std::string text = "\n" + labelledBytes("current pos", totals.currentPositionBytes) +
                       ",  current status: " + std::string(runPhaseName(totals.phase)) + "\n";
    text += labelledBytes("mapfile extent", domain) + areaCount(totals.areas) + "\n";
    // A map that does not start at the source's first byte says where its domain lies.
    if (totals.domainBeginBytes > 0) {
        char end[32];
        std::snprintf(end, sizeof end, "%9sB", siByteCount(totals.domainEndBytes).c_str());
        text +=
            labelledBytes("domain begin", totals.domainBeginBytes) + ",  domain end: " + end + "\n";
        // The domain is reported as a single area, whatever the number of areas in it.
        text += labelledBytes("domain size", domain) + areaCount(1) + "\n";
    }
    text += "\n";
    // The order of these lines is fixed: non-tried, rescued, non-trimmed, non-scraped, bad-sector,
    // whatever the map holds.
    text += statusLine("non-tried", totals.nonTried, domain);
    text += statusLine("rescued", totals.rescued, domain);
    text += statusLine("non-trimmed", totals.nonTrimmed, domain);
    text += statusLine("non-scraped", totals.nonScraped, domain);
    text += statusLine("bad-sector", totals.badSector, domain);
    return text;
}

std::string siByteCount(uint64_t bytes) {
    static constexpr const char* kPrefixes[] = {"k", "M", "G", "T", "P", "E"};
    const char* prefix = "";
    for (const char* next : kPrefixes) {
        // Example: 5,000,000,000 is above 999,999, giving 5,000,000 and "k"; still above, giving
        // 5000 and "M"; the loop stops with "5000 M". Division stops at the last prefix, "E".
        if (bytes <= 999'999) break;
        bytes /= 1000;
        prefix = next;
    }
    return std::to_string(bytes) + " " + prefix;
}

std::string percentText(uint64_t part, uint64_t whole) {
    char text[48];
    // Products are taken in 128 bits so that part * 20000 cannot overflow. A whole of 0 prints "
    // 0%" instead of dividing by zero.
    if (whole == 0 || static_cast<Wide>(part) * 100 % whole == 0) {
        const auto percent = whole == 0 ? 0 : static_cast<uint64_t>(Wide(part) * 100 / whole);
        std::snprintf(text, sizeof text, "%3" PRIu64 "%%", percent);
        return text;
    }
    // One decimal when that is exact; else two, the last one rounded half up (which may carry
    // into the whole percent: "100.00%").
    if (static_cast<Wide>(part) * 1000 % whole == 0) {
        const auto tenths = static_cast<uint64_t>(Wide(part) * 1000 / whole);
        std::snprintf(text, sizeof text, "%3" PRIu64 ".%" PRIu64 "%%", tenths / 10, tenths % 10);
        return text;
    }
    // (part * 20000 + whole) / (2 * whole) is part * 10000 / whole plus one half, rounded down.
    // Example: part 99999, whole 100000 gives 10000.4, so 10000, printed "100.00%".
    const auto hundredths = static_cast<uint64_t>((Wide(part) * 20000 + whole) / (Wide(whole) * 2));
    std::snprintf(text, sizeof text, "%3" PRIu64 ".%02" PRIu64 "%%", hundredths / 100,
                  hundredths % 100);
    return text;
}

}  // namespace sectorama
