#include "imaging/ui/create_image_window.h"

#include "imaging/ui/create_panel_plan.h"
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
    plan_ = creationPlan(main_.createPanel);
}

void CreateImage::runOperation() {
    plan_ = creationPlan(main_.createPanel);
    if (const auto longer = longerImageLine(plan_)) log(*longer);
    MapRequest map;
    map.origin.window = windowTitle().toStdString();
    const OperationRun run = main_.tasks().createImage(main_.messages(), *this, plan_, map);
    // Inside the run's guard, so the window goes once the handler has returned.
    if (run.end == RunEnd::CloseWindow) close();
}

void CreateImage::closing() {
    main_.clearcreate();
}

}  // namespace sectorama::ui
