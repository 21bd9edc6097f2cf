// SPDX-License-Identifier: GPL-3.0-or-later
// How `smart N --history` shows a drive's attribute log: what changed, the sector counts over
// time and the counts that rose at the last query; as JSON also every attribute's series.
#pragma once

#include <iosfwd>
#include <string>

#include "diagnostics/attribute_log_summary.h"
#include "diagnostics/smart_history.h"

namespace sectorama::cli {

struct AttributeLogReport {
    std::string logFile;
    DriveIdentity drive;
    AttributeLogSummary summary;
    SmartHistory history;
};

// The attributes that ever changed, the reallocated and pending counts over time, and a line per
// failure count that rose at the last query.
void printAttributeHistory(std::ostream& out, const AttributeLogReport& report);
void printAttributeHistoryJson(std::ostream& out, const AttributeLogReport& report);
// A log without the attribute summary (an NVMe drive's): a line per query with the values of the
// series that foretell a failure, then the rise lines.
void printSeriesHistory(std::ostream& out, const AttributeLogReport& report);

}  // namespace sectorama::cli
