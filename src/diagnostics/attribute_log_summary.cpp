// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/attribute_log_summary.h"

#include <algorithm>
#include <array>

#include "diagnostics/log_file.h"

namespace sectorama {

namespace {

// Folds parsed attribute-log queries into an AttributeLogSummary one at a time, so a reader only
// calls add for each line in log order. add keeps one track per attribute ID with its first and
// latest value. It also records the reallocated and pending sector counts, but only when they
// change, and countsOverTime then appends the latest query's counts. readAttributeLog streams the
// drive's log file through readLogLines and parseAttributeLogLine into add.
constexpr uint8_t kReallocatedSectors = 5;
constexpr uint8_t kPendingSectors = 197;
// A line holds a time and at most 30 triplets of at most 1 + 3 + 3 + 15 + 3 characters.
constexpr std::size_t kLongestLine = 1024;

SectorCounts countsOf(const LoggedQuery& query) {
    // Both counts stay nullopt when the query lacks the attribute, so in the comparison in add a
    // missing attribute differs from a raw zero.
    SectorCounts counts{query.when, std::nullopt, std::nullopt};
    for (const LoggedAttribute& a : query.attributes) {
        if (a.id == kReallocatedSectors) counts.reallocated = a.raw;
        if (a.id == kPendingSectors) counts.pending = a.raw;
    }
    return counts;
}

}  // namespace

void AttributeLogSummary::add(const LoggedQuery& query) {
    ++queries_;
    for (const LoggedAttribute& a : query.attributes) {
        const LoggedValue now{query.when, a.value, a.raw};
        auto track = std::find_if(attributes_.begin(), attributes_.end(),
                                  [&](const AttributeTrack& t) { return t.id == a.id; });
        if (track == attributes_.end()) {
            attributes_.push_back({a.id, now, now, false});
            continue;
        }
        // Once set, changed stays true even if a later query returns to the first value and raw.
        track->changed = track->changed || track->last.value != a.value || track->last.raw != a.raw;
        track->last = now;
    }
    const SectorCounts counts = countsOf(query);
    // SectorCounts equality ignores the time, so a run of queries with the same counts keeps only
    // its first.
    if (countChanges_.empty() || !(countChanges_.back() == counts)) countChanges_.push_back(counts);
    lastCounts_ = counts;
}

std::vector<SectorCounts> AttributeLogSummary::countsOverTime() const {
    std::vector<SectorCounts> out = countChanges_;
    // Example: counts 0, 0, 2, 2 at times A, B, C, D give changes [A, C]; D's time differs from
    // C's, so the result is [A, C, D]. A log of a single query gives [A], not A twice.
    if (lastCounts_ && !out.empty() && out.back().when != lastCounts_->when)
        out.push_back(*lastCounts_);
    return out;
}

std::optional<AttributeLogSummary> readAttributeLog(Platform& platform, const std::string& folder,
                                                    const DriveIdentity& identity) {
    const std::string name = attributeLogFileName(identity);
    if (folder.empty() || name.empty()) return std::nullopt;
    AttributeLogSummary summary;
    const bool read = readLogLines(platform, folder + "/" + name, kLongestLine,
                                   [&summary](std::string_view line) {
                                       if (const auto query = parseAttributeLogLine(line))
                                           summary.add(*query);
                                   });
    if (!read) return std::nullopt;
    return summary;
}

}  // namespace sectorama
