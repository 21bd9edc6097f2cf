// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_report.h"

#include <ostream>
#include <sstream>

#include "cli/run_status.h"

namespace sectorama::cli {

// Every number comes from the run's transfer result, so a run that never produced one prints zeros
// and only exitStatus carries information; the status is passed in rather than worked out again,
// so it matches the value reportRun returns.
std::string runSummaryJson(const OperationRun& run, int exitStatus) {
    // value_or yields a default-constructed TransferResult when the run has none; that default is
    // where the zeros come from.
    const TransferResult copied = run.transfer.value_or(TransferResult{});
    std::ostringstream json;
    json << "{\"sectors\": " << copied.plan.sectors
         << ", \"blocksNotRead\": " << copied.blocksNotRead
         << ", \"unreadableSectors\": " << copied.unreadableSectors
         << ", \"blocksNotWritten\": " << copied.blocksNotWritten
         << ", \"aborted\": " << (copied.aborted ? "true" : "false")
         << ", \"exitStatus\": " << exitStatus << "}";
    return json.str();
}

int reportRun(CommandContext& context, const char* command, const OperationRun& run) {
    // The status is worked out once, before anything is printed, so the abort line, the JSON
    // summary and the return value all describe the same verdict.
    const int status = exitStatusOf(run);
    // An aborted run also ends with status 3 through exitStatusOf; this line only names where it
    // stopped, as blocksCopied of plan.blocks.
    if (run.transfer && run.transfer->aborted) {
        context.err << "sectorama-cli " << command << ": aborted after block "
                    << run.transfer->blocksCopied << " of " << run.transfer->plan.blocks
                    << "; what was written is incomplete\n";
    }
    // A run refused before it copied anything has no summary: its refusal is the object.
    if (context.json && run.transfer) context.out << runSummaryJson(run, status) << '\n';
    return status;
}

}  // namespace sectorama::cli
