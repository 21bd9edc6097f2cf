// disk copy SRC DST [--yes]: the disk copy panel's checks, then the Disk2Disk run on a terminal.
#include <ostream>

#include "cli/command_list.h"
#include "cli/run_report.h"
#include "cli/run_status.h"
#include "cli/terminal_messages.h"
#include "cli/terminal_view.h"
#include "device/device_paths.h"
#include "diskcopy/disk_copy.h"

namespace sectorama::cli {

int runDiskCopyCommand(CommandContext& context, Platform* platform) {
    std::vector<std::string> disks;
    bool yes = false;
    for (const std::string& arg : context.args) {
        if (arg == "--yes") {
            yes = true;
        } else {
            disks.push_back(arg);
        }
    }
    if (disks.size() != 2) {
        context.err << "usage: sectorama-cli disk copy SRC DST [--yes]\n";
        return kExitUsage;
    }
    TerminalMessages messages(context.err, yes);
    // As a user would: choose the source and fetch it, then the destination.
    DiskCopyPanel panel;
    panel.Phsource = disks[0];
    showSourceValues(*platform, messages, panel);
    panel.Phdestination = disks[1];
    showDestinationValues(*platform, messages, panel);
    if (!panel.Command27) return kExitFailure;
    if (!confirmOverwrite(messages, diskPath(disks[1]), diskPath(disks[0]))) return kExitFailure;
    if (!diskCopyNext(*platform, messages, panel)) return kExitFailure;

    TerminalView view(context.err, isTerminal(context.err));
    DiskCopyHandles handles;
    std::string diskcopied;
    return reportRun(context, "disk copy",
                     runDiskCopy(*platform, messages, view, handles, panel, diskcopied));
}

}  // namespace sectorama::cli
