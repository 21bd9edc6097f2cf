#include "imaging/ui/restore_image_window.h"

#include "imaging/restore_image.h"
#include "imaging/ui/restore_panel_handlers.h"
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
    panel_ = restorePanelFields(main_.restorePanel);
}

void RestoreImage::runOperation() {
    panel_ = restorePanelFields(main_.restorePanel);
    const OperationRun run = runRestoreImage(main_.platform(), main_.messages(), *this, handles_,
                                             panel_, main_.state(), main_.mainVolumeHandle);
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

// The size adjustment works through the main window's volume handle.
void RestoreImage::closeHandles() {
    closeField(handles_.imageHandle);
    closeField(handles_.volumeHandle);
    closeField(main_.mainVolumeHandle);
}

}  // namespace sectorama::ui
