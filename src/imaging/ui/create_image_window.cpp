#include "imaging/ui/create_image_window.h"

#include "imaging/create_image.h"
#include "imaging/ui/create_panel_fields.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {

CreateImage::CreateImage(frmMain& main)
    : OperationWindow(&main,
                      {"CreateImage", "Create Image File", QSize(467, 285), "Command2",
                       "&Create Image File", "txtLog", "txtAbort"},
                      main.messages()),
      main_(main) {}

void CreateImage::pump() {
    OperationWindow::pump();
    panel_ = createPanelFields(main_.createPanel);
}

void CreateImage::runOperation() {
    panel_ = createPanelFields(main_.createPanel);
    const OperationRun run =
        runCreateImage(main_.platform(), main_.messages(), *this, handles_, panel_, main_.state());
    // Inside the run's guard, so the window goes once the handler has returned.
    if (run.end == RunEnd::CloseWindow) close();
}

void CreateImage::closing() {
    main_.clearcreate();
}

void CreateImage::closeHandles() {
    closeField(handles_.imageHandle);
    closeField(handles_.volumeHandle);
}

}  // namespace sectorama::ui
