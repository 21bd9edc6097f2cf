#include "imaging/ui/restore_image_window.h"

#include "shell/ui/frm_main.h"
#include "system/exit_windows.h"

namespace sectorama::ui {

RestoreImage::RestoreImage(frmMain& main)
    : OperationWindow(&main,
                      {"RestoreImage", "Restore Image File", QSize(467, 285), "Command2",
                       "&Restore image file", "txtlogrest", "txtabort"},
                      main.messages()),
      main_(main) {}

void RestoreImage::pump() {
    OperationWindow::pump();
    plan_ = main_.restorePanel.choice.plan;
}

void RestoreImage::runOperation() {
    plan_ = main_.restorePanel.choice.plan;
    const OperationRun run = main_.tasks().restoreImage(main_.messages(), *this, plan_);
    if (run.restartRequested && clsExitWindows(main_.platform()).ExitWindows(2)) {
        // The system restarts and closes the program without asking: no closing order runs.
        main_.endProgram(0);
    } else if (run.end == RunEnd::CloseWindow) {
        close();
    }
}

void RestoreImage::exiting() {
    main_.clearrestimg();
}

void RestoreImage::closing() {
    main_.show();
}

}  // namespace sectorama::ui
