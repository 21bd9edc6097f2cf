// SPDX-License-Identifier: GPL-3.0-or-later
// smart N [--history]: the diagnostics panel's S.M.A.R.T. query of one disk, with the same
// evaluation and history; or what the drive's attribute log holds.
#include <ostream>

#include "cli/cli.h"
#include "cli/command_list.h"
#include "cli/nvme_output.h"
#include "cli/smart_history_output.h"
#include "cli/smart_output.h"
#include "cli/terminal_messages.h"
#include "diagnostics/attribute_log.h"
#include "diagnostics/nvme_history.h"
#include "diagnostics/smart_texts.h"
#include "platform/common/device_path.h"

namespace sectorama::cli {

namespace {

// The parsed arguments of smart. disk stays -1 only in a value that parseArgs never returns,
// because it refuses when no disk number was taken.
struct SmartArgs {
    int disk = -1;
    bool history = false;
};

// Reads context.args in one pass. "--history" may stand anywhere and more than once, and the first
// argument that parseDiskNumber accepts becomes the disk. --json is not looked for here: the
// output choice is read from context.json. A refusal goes to err and context.problem, and the
// empty result makes runSmart return kExitUsage. Example: ["0", "--history"] gives disk 0 with
// history; ["0", "1"] refuses with unexpected "1".
std::optional<SmartArgs> parseArgs(CommandContext& context) {
    SmartArgs parsed;
    bool haveDisk = false;
    for (const std::string& arg : context.args) {
        if (arg == "--history") {
            parsed.history = true;
        } else if (const auto n = parseDiskNumber(arg); n && !haveDisk) {
            parsed.disk = *n;
            haveDisk = true;
        } else {
            context.refuse("sectorama-cli smart: unexpected \"" + arg + "\"");
            return std::nullopt;
        }
    }
    // No arguments, or "--history" alone, leave no disk, so the whole usage line is the reason
    // given.
    if (!haveDisk) {
        context.refuse(
            "usage: sectorama-cli smart N [--history] [--json]   (N a disk number like 0)");
        return std::nullopt;
    }
    return parsed;
}

// Each missing part of the NVMe query gets its own line. The result rests only on the health log
// page, so a drive that gave health data without Identify data still counts as having given data.
bool reportNvmeReads(std::ostream& err, const NvmeQueryResult& nvme, int disk) {
    if (!nvme.identity) err << "Disk " << disk << " did not return its Identify Controller data.\n";
    if (!nvme.health)
        err << "Disk " << disk << " did not return its SMART / Health Information log page.\n";
    return nvme.health.has_value();
}

// Says on stderr what the query could not use; false when the drive gave no attribute data.
bool reportReads(std::ostream& err, const SmartQueryResult& query, int disk) {
    // The bridge case is tested first, so it ends the report even when an NVMe result or table
    // reads are present.
    if (query.end == SmartQueryEnd::BridgePassesNothing) {
        err << kBridgePassesNothing << '\n';
        return false;
    }
    // An NVMe result is judged by its own two reads; the ATA identify, attribute and threshold
    // reads below are not looked at.
    if (query.nvme) return reportNvmeReads(err, *query.nvme, disk);
    if (query.end == SmartQueryEnd::NoVersion || query.end == SmartQueryEnd::NotEnabled) {
        err << "Disk " << disk << " gives no S.M.A.R.T. data.\n";
        return false;
    }
    // Only a wrong checksum and a failed read are told; any other read state prints nothing.
    const auto say = [&](SmartRead read, const char* which) {
        if (read == SmartRead::BadChecksum) {
            err << "The " << which << " of disk " << disk
                << " has a wrong checksum; it was not used.\n";
        } else if (read == SmartRead::Failed) {
            err << "Disk " << disk << " did not return its " << which << ".\n";
        }
    };
    // All three reads are reported before returning, but only the attribute table decides the
    // result: a bad threshold table alone still returns true.
    say(query.identify.read, "identify data");
    say(query.attributes.read, "attribute table");
    say(query.thresholds.read, "threshold table");
    return query.attributes.read == SmartRead::Ok;
}

// Example: a platform reason "Permission denied" gives "Disk 2 cannot be opened: Permission
// denied"; an empty reason leaves the line at "cannot be opened".
int openFailure(CommandContext& context, Platform& platform, const SmartQueryResult& query,
                int disk) {
    const std::string reason = platform.errorText(query.openError.code);
    context.refuse("Disk " + std::to_string(disk) + " cannot be opened" +
                   (reason.empty() ? "" : ": " + reason));
    return kExitFailure;
}

int runStatus(CommandContext& context, Platform& platform, int disk) {
    TerminalMessages messages(context, false);
    const SmartStatus status = querySmartStatus(platform, messages, disk, smartQueryTime());
    // An open failure is handled before reportReads, so no read messages follow it.
    if (status.query.end == SmartQueryEnd::NotOpened)
        return openFailure(context, platform, status.query, disk);
    const bool gaveData = reportReads(context.err, status.query, disk);
    if (status.query.nvme) {
        context.json ? printNvmeStatusJson(context.out, status)
                     : printNvmeStatus(context.out, status);
    } else if (context.json) {
        printSmartStatusJson(context.out, status);
    } else {
        printSmartStatus(context.out, status);
    }
    // A table refused for its checksum leaves nothing to judge the drive by.
    const bool judged = gaveData && status.verdict() == SmartVerdict::Evaluated;
    return judged ? kExitOk : kExitNoSmartData;
}

int runHistory(CommandContext& context, Platform& platform, int disk) {
    // Only the identity is queried, since the log file names below are built from it.
    const SmartQueryResult query = smartQuery(platform, disk, SmartQueryScope::IdentityOnly);
    if (query.end == SmartQueryEnd::NotOpened) return openFailure(context, platform, query, disk);
    // Without an identity there is no file name to look for, so this ends as "no S.M.A.R.T. data"
    // rather than as a failure to open.
    if (!query.identify.identity) {
        context.err << "Disk " << disk
                    << " gives no identity, so its attribute log cannot be found.\n";
        return kExitNoSmartData;
    }
    const std::string folder = platform.smartLogFolder();
    AttributeLogReport report;
    report.drive = *query.identify.identity;
    // Set before the read so that the "no log yet" line names the ATA log's path.
    report.logFile = folder + "/" + attributeLogFileName(report.drive);
    // One read serves the summary and the series, so that both tell of the same lines.
    std::vector<LoggedQuery> queries;
    const bool found =
        readAttributeLogQueries(platform, folder, report.drive, [&](const LoggedQuery& q) {
            // Each logged query feeds the running summary and is also kept for the series built
            // after the read.
            report.summary.add(q);
            queries.push_back(q);
        });
    if (!found) {
        // An NVMe drive keeps its own log beside: its series, and what rose.
        if (std::optional<SmartHistory> nvme =
                readNvmeSmartHistory(platform, folder, report.drive)) {
            // The NVMe log's name replaces the ATA one, so the output names the file that was
            // actually read.
            report.logFile = folder + "/" + nvmeLogFileName(report.drive);
            report.history = std::move(*nvme);
            if (context.json) {
                printAttributeHistoryJson(context.out, report);
            } else {
                printSeriesHistory(context.out, report);
            }
            return kExitOk;
        }
        // A drive without a log yet is not an error: the line goes to err and the status is still
        // kExitOk.
        context.err << "No attribute log of disk " << disk << " yet (" << report.logFile << ").\n";
        return kExitOk;
    }
    // Reached only when the ATA log was found; the kept queries are moved in, so queries is not
    // used afterwards.
    report.history = buildSmartHistory(std::move(queries));
    if (context.json) {
        printAttributeHistoryJson(context.out, report);
    } else {
        printAttributeHistory(context.out, report);
    }
    return kExitOk;
}

}  // namespace

// A usage error returns before the platform is touched; otherwise exactly one of the two paths
// runs.
int runSmart(CommandContext& context, Platform* platform) {
    const std::optional<SmartArgs> args = parseArgs(context);
    if (!args) return kExitUsage;
    return args->history ? runHistory(context, *platform, args->disk)
                         : runStatus(context, *platform, args->disk);
}

}  // namespace sectorama::cli
