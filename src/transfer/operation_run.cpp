// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/operation_run.h"

namespace sectorama {

void endRun(OperationView& view) {
    // The abort field is emptied before the buttons come back.
    view.clearAbort();
    view.setRunning(false);
    view.status("Ready.");
}

}  // namespace sectorama
