// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostics panel's handlers: the ">" button's query of the chosen disk, and how a query's
// result is shown on the two pages. The core queries and judges; these only move its typed
// result into the controls.
#pragma once

#include <cstdint>
#include <optional>

#include "diagnostics/smart_queries.h"
#include "diagnostics/smart_status.h"
#include "diagnostics/ui/diag_panel.h"

namespace sectorama::ui {

class MainHost;

void wireDiagPanel(MainHost& main, DiagPanel& panel);

// A query of the disk that phsmart names: its result (nullopt when nothing was queried) and the
// choice it answered, which the panel still shows while DiagPanel::stillChosen says so.
struct PanelQuery {
    std::optional<SmartStatus> status;
    uint64_t choice = 0;
};

// Queries the disk that phsmart names, off the window's thread, and shows the result unless
// another choice was made on the panel while it waited. The attribute list is emptied first; with
// phsmart empty the warning is shown and nothing is queried.
PanelQuery queryPanelDisk(SmartQueries& queries, DiagPanel& panel);
// The same, for those who need only the result.
std::optional<SmartStatus> GetIt(SmartQueries& queries, DiagPanel& panel);

// What a query reached: identity, rows, temperature and counts when it read them, and the badge
// with its line. A disk without S.M.A.R.T. data clears what the disk before it left and says "no
// S.M.A.R.T. data"; a table refused for its checksum shows no badge, and no temperature or counts
// unless the attribute table itself came through. The size is always set.
void showSmartStatus(DiagPanel& panel, const SmartStatus& status);

// The panel shows no drive any more: its history cannot be opened.
void forgetDrive(DiagPanel& panel);

}  // namespace sectorama::ui
