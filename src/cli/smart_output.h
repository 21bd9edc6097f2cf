// SPDX-License-Identifier: GPL-3.0-or-later
// How the smart command shows a disk's S.M.A.R.T. status and its attribute log.
#pragma once

#include <iosfwd>
#include <string>

#include "diagnostics/attribute_log_summary.h"
#include "diagnostics/smart_status.h"

namespace sectorama::cli {

// For scripts: the notification as one word ("ok", "warning", "critical", "unvalidated",
// "none").
const char* notificationWord(const SmartStatus& status);
// The drive's text for a terminal: control characters (zeros included) as \xNN, blanks kept.
std::string visible(const std::string& text);

void printSmartStatus(std::ostream& out, const SmartStatus& status);
void printSmartStatusJson(std::ostream& out, const SmartStatus& status);

// The attributes that ever changed, and the reallocated and pending counts over time.
void printAttributeHistory(std::ostream& out, const std::string& logFile,
                           const AttributeLogSummary& summary);
void printAttributeHistoryJson(std::ostream& out, const std::string& logFile,
                               const AttributeLogSummary& summary);

}  // namespace sectorama::cli
