// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ui/create_image_window.h"

#include "damage/ui/damaged_files_window.h"
#include "imaging/ui/create_panel_plan.h"
#include "shell/ui/main_host.h"

namespace sectorama::ui {

// The base window is given its object name, title, size, and the names of its start button, log
// box and abort control.
CreateImage::CreateImage(MainHost& main, const CreatePanel& panel)
    : OperationWindow(&main.widget(),
                      {"CreateImage", "Create Image File", QSize(467, 285), "Command2",
                       "&Create Image File", "txtLog", "txtAbort"},
                      main.messages()),
      main_(main),
      panel_(panel) {}

void CreateImage::runOperation() {
    const ImageCreationPlan plan = creationPlan(panel_);
    if (const auto longer = longerImageLine(plan)) log(*longer);
    MapRequest map;
    map.origin.window = windowTitle().toStdString();
    // The callback reads the panel again when the run calls it. The boot sector copy therefore
    // follows the option chosen at that moment, not the one held in plan.
    const OperationRun run = main_.tasks().createImage(main_.messages(), *this, plan, map, [this] {
        return appendsBootSectorCopy(creationPlan(panel_));
    });
    // Damaged files the run reports are shown over this window before it may close.
    showDamagedFiles(main_, this, run.damage);
    // Inside the run's guard, so the window goes once the handler has returned.
    if (run.end == RunEnd::CloseWindow) close();
}

void CreateImage::closing() {
    main_.runStep(NavStep::ClearCreate);
}

}  // namespace sectorama::ui
