// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/queried_smart.h"

#include <utility>

namespace sectorama {

QueriedSmart::QueriedSmart(SmartQueries& queries, int diskNumber,
                           std::function<void(const SmartStatus&)> shown)
    : queries_(queries), diskNumber_(diskNumber), shown_(std::move(shown)) {}

// A count changes only when the query evaluated it, so a query without an evaluation or a count
// keeps the last known value; the total sector count always comes from the newest status, and
// shown_ sees each status before the counts are taken.
SmartSnapshot QueriedSmart::querySmart() {
    const SmartStatus status = queries_.query(diskNumber_, smartQueryTime());
    if (shown_) shown_(status);
    if (status.evaluation) {
        const AttributeEvaluation& e = *status.evaluation;
        if (e.reallocatedSectors) last_.reallocated = *e.reallocatedSectors;
        if (e.pendingSectors) last_.pending = *e.pendingSectors;
    }
    last_.totalSectors = status.totalSectors;
    return last_;
}

}  // namespace sectorama
