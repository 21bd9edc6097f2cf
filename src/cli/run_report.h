// SPDX-License-Identifier: GPL-3.0-or-later
// How an operation command ends: the exit status of its run, a line when the run was aborted
// (the log itself only shows the early "count = "), and with --json a summary object on stdout
// once the copy ran (a run refused before it leaves its refusal as the command's object).
#pragma once

#include <string>

#include "cli/command.h"
#include "transfer/operation_run.h"

namespace sectorama::cli {

// {"sectors": S, "blocksNotRead": n, "unreadableSectors": n, "blocksNotWritten": n,
//  "aborted": false, "exitStatus": k};
// zeros when the run copied nothing.
std::string runSummaryJson(const OperationRun& run, int exitStatus);

// Reports the run of `command` ("image create") and returns its exit status (exitStatusOf).
int reportRun(CommandContext& context, const char* command, const OperationRun& run);

}  // namespace sectorama::cli
