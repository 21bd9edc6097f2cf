// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ui/restore_image_window.h"

#include "imaging/ui/restore_panel.h"
#include "shell/ui/main_host.h"
#include "system/exit_windows.h"

namespace sectorama::ui {

RestoreImage::RestoreImage(MainHost& main, const RestorePanel& panel)
    : OperationWindow(&main.widget(),
                      {"RestoreImage", "Restore Image File", QSize(467, 285), "Command2",
                       "&Restore image file", "txtlogrest", "txtabort"},
                      main.messages()),
      main_(main),
      panel_(panel) {}

void RestoreImage::runOperation() {
    const RestorePlan plan = panel_.choice.plan;
    const OperationRun run = main_.tasks().restoreImage(main_.messages(), *this, plan);
    // ExitWindows is asked only when the run requested a restart. If it refuses, the window closes
    // or stays as the run's end says.
    if (run.restartRequested && clsExitWindows(main_.platform()).ExitWindows(2)) {
        // The system restarts and closes the program without asking: no closing order runs.
        main_.endProgram(0);
    } else if (run.end == RunEnd::CloseWindow) {
        close();
    }
}

// Leaving by Exit clears the restore panel.
void RestoreImage::exiting() {
    main_.runStep(NavStep::ClearRestImg);
}

// Any close brings the main window back into view.
void RestoreImage::closing() {
    main_.widget().show();
}

}  // namespace sectorama::ui
