// SPDX-License-Identifier: GPL-3.0-or-later
// How the smart command shows a disk's S.M.A.R.T. status.
#pragma once

#include <iosfwd>
#include <string>

#include "diagnostics/smart_status.h"

namespace sectorama::cli {

// For scripts: the notification as one word ("ok", "warning", "critical", "unvalidated",
// "none").
const char* notificationWord(const SmartStatus& status);
// The drive's text for a terminal: control characters (zeros included) as \xNN, blanks kept.
std::string visible(const std::string& text);

void printSmartStatus(std::ostream& out, const SmartStatus& status);
void printSmartStatusJson(std::ostream& out, const SmartStatus& status);

}  // namespace sectorama::cli
