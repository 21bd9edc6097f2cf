// SPDX-License-Identifier: GPL-3.0-or-later
// disk copy SRC DST [--map MAP] [--resume] [--no-scrape] [--retries N] [--yes]: the disk copy
// panel's checks, then the disk copy window's run on a terminal.
#include <ostream>

#include "cli/command_list.h"
#include "cli/device_args.h"
#include "cli/rescue_options.h"
#include "cli/run_report.h"
#include "cli/run_status.h"
#include "cli/terminal_messages.h"
#include "cli/terminal_view.h"
#include "device/device_paths.h"
#include "diskcopy/disk_copy.h"

namespace sectorama::cli {

// The flow is: collect the words, check usage and both disks, then walk the panel's steps (source,
// destination, overwrite question, next) before the copy itself runs.
int runDiskCopyCommand(CommandContext& context, Platform* platform) {
    std::vector<std::string> disks;
    bool yes = false;
    MapRequest map;
    map.origin.commandLine = "sectorama-cli disk copy";
    // The command line is recorded from the untouched arguments, before the rescue options are
    // removed, so the map's origin keeps every word that was typed.
    for (const std::string& arg : context.args) map.origin.commandLine += " " + arg;
    // The rescue options are taken out first. Only `rest` is scanned below, and a rescue problem
    // is reported after the scan, ahead of any usage error.
    const RescueArgs rescue = takeRescueOptions(context.args, true);
    map.rescue = rescue.choice;
    for (std::size_t i = 0; i < rescue.rest.size(); ++i) {
        const std::string& arg = rescue.rest[i];
        if (arg == "--yes") {
            yes = true;
        } else if (arg == "--map" && i + 1 < rescue.rest.size() && map.path.empty()) {
            map.path = rescue.rest[++i];
        } else {
            disks.push_back(arg);
        }
    }
    if (rescue.problem) {
        context.refuse("sectorama-cli disk copy: " + *rescue.problem);
        return kExitUsage;
    }
    if (disks.size() != 2) {
        context.refuse(
            "usage: sectorama-cli disk copy SRC DST [--map MAP] [--resume] [--no-scrape] "
            "[--retries N] [--yes]");
        return kExitUsage;
    }
    // Both disks are checked before any message is shown; the first one with a problem decides the
    // exit status.
    for (const std::string& disk : disks) {
        if (const auto problem = diskArgumentProblem(*platform, disk)) {
            context.refuse("sectorama-cli disk copy: " + problem->text);
            return problem->status;
        }
    }
    TerminalMessages messages(context, yes);
    // As a user would: choose the source and fetch it, then the destination.
    DiskCopyChoice choice;
    choice.source.number = disks[0];
    showSourceValues(*platform, messages, choice);
    choice.destination.number = disks[1];
    showDestinationValues(*platform, messages, choice);
    // nextEnabled is the result of the two show steps; when it is false, those steps have already
    // given their messages.
    if (!choice.nextEnabled) return kExitFailure;
    // The destination path comes first here and the source second.
    if (!confirmOverwrite(messages, diskPath(disks[1]), diskPath(disks[0]))) return kExitFailure;
    if (!diskCopyNext(*platform, messages, choice)) return kExitFailure;

    TerminalView view(context.err, isTerminal(context.err));
    return reportRun(context, "disk copy",
                     copyDisk(*platform, messages, view, copyPlan(choice), map));
}

}  // namespace sectorama::cli
