// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_status.h"

#include <ostream>

#include "system/exit_windows.h"

namespace sectorama::cli {

// Without reboot, the request is only noted on err. With it, a refused restart is reported on err,
// and in either case nothing tells the caller whether the host will restart.
void requestRestart(Platform& platform, std::ostream& err, bool reboot) {
    if (!reboot) {
        err << "note: a restart was requested; the host is not restarted without --reboot\n";
        return;
    }
    if (!clsExitWindows(platform).ExitWindows(2)) err << "error: the system refused the restart\n";
}

}  // namespace sectorama::cli
