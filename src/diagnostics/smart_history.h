// SPDX-License-Identifier: GPL-3.0-or-later
// A drive's attribute log as series over time, for the history window, the task list and the
// command line: each recorded query's time, and per attribute its normalized and raw values at
// the queries that had it. The attributes whose growth foretells a failure are picked out, and a
// count that rose at the last query is said in one plain line.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/attribute_log.h"

namespace sectorama {

struct HistoryPoint {
    std::size_t query = 0;  // the query's index in SmartHistory::queries
    std::chrono::sys_seconds time;
    std::optional<uint64_t> value;  // the normalized value, where the drive keeps one
    uint64_t raw = 0;
    bool operator==(const HistoryPoint&) const = default;
};

// One value the drive reports, over time. The key tells series apart ("5" for the ATA attribute
// 5); drives of other kinds bring keys of their own.
struct HistorySeries {
    std::string key;
    std::string label;
    std::optional<uint8_t> attributeId;
    // A count whose growth foretells a failure (reallocated sectors...): its rises are marked.
    bool failureCount = false;
    std::vector<HistoryPoint> points;  // oldest first, at most one per query
};

struct SmartHistory {
    std::vector<std::chrono::sys_seconds> queries;  // oldest first
    std::vector<HistorySeries> series;              // every attribute, by ID

    const HistorySeries* find(std::string_view key) const;
};

// The queries ordered by time (queries of the same second keep the log's order); a query whose
// time names no real date is left out.
SmartHistory buildSmartHistory(std::vector<LoggedQuery> queries);

// The drive's log in `folder` (an NVMe drive's when it has no ATA one); nullopt when there is none
// or it cannot be opened.
std::optional<SmartHistory> readSmartHistory(Platform& platform, const std::string& folder,
                                             const DriveIdentity& identity);

// The attributes that foretell a failure, with short plain labels: the counts of reallocated,
// pending and uncorrectable sectors, reallocation events, reported uncorrectable errors, command
// timeouts and interface CRC errors, then the temperature (attribute 194, else 190) in °C, the
// low byte of its raw value. Only those the drive logged.
std::vector<HistorySeries> predictingSeries(const SmartHistory& history);

// Whether the point's raw value is higher than the one before it in a failure count.
bool rosePoint(const HistorySeries& series, std::size_t point);

// A failure count that rose at the last query.
struct Rise {
    std::string label;
    uint64_t from = 0;
    uint64_t to = 0;
    std::chrono::sys_seconds since;  // the time of the query before
    bool operator==(const Rise&) const = default;
};

// The failure counts whose raw value at the last query is higher than at the query before it
// (both queries must have the attribute).
std::vector<Rise> risesAtLastQuery(const SmartHistory& history);

// "Reallocated sectors rose from 300 to 316 since 2026-11-30".
std::string riseLine(const Rise& rise);
std::vector<std::string> riseLines(const SmartHistory& history);
// The lines of the drive's log in the platform's log folder; none when it has no log.
std::vector<std::string> loggedRiseLines(Platform& platform, const DriveIdentity& drive);

// "yyyy-mm-dd" in UTC.
std::string logDateText(std::chrono::sys_seconds when);

}  // namespace sectorama
