// SPDX-License-Identifier: GPL-3.0-or-later
// What a drive's attribute log tells over time: which attributes moved, from what to what and
// when, and how the reallocated and pending sector counts grew. Built line by line, so that a
// log of years is read without holding it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/attribute_log.h"

namespace sectorama {

struct LoggedValue {
    std::string when;
    uint8_t value = 0;
    uint64_t raw = 0;
};

// One attribute from the first query that had it to the last.
struct AttributeTrack {
    uint8_t id = 0;
    LoggedValue first;
    LoggedValue last;
    bool changed = false;  // value or raw differed between any two queries
};

struct SectorCounts {
    std::string when;
    std::optional<uint64_t> reallocated;  // raw value of attribute 5
    std::optional<uint64_t> pending;      // raw value of attribute 197
    bool operator==(const SectorCounts& other) const {
        return reallocated == other.reallocated && pending == other.pending;
    }
};

class AttributeLogSummary {
  public:
    void add(const LoggedQuery& query);

    std::size_t queries() const { return queries_; }
    // In the order the attributes first appeared.
    const std::vector<AttributeTrack>& attributes() const { return attributes_; }
    // The first query's counts, each query whose counts differ from the query before, and the
    // last query's.
    std::vector<SectorCounts> countsOverTime() const;

  private:
    std::size_t queries_ = 0;
    std::vector<AttributeTrack> attributes_;
    std::vector<SectorCounts> countChanges_;
    std::optional<SectorCounts> lastCounts_;
};

// Reads the drive's log from `folder` through the platform. nullopt when the file cannot be
// opened; lines that are not in the layout, or longer than any line the layout allows, are
// skipped.
std::optional<AttributeLogSummary> readAttributeLog(Platform& platform, const std::string& folder,
                                                    const DriveIdentity& identity);

}  // namespace sectorama
