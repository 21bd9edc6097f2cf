// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ui/create_panel_plan.h"

#include "device/device_paths.h"
#include "shell/ui/drive_list_box.h"

namespace sectorama::ui {

// Complete is tested first, so it wins if both are checked. With neither checked, the kind stays
// empty.
std::optional<ImageKind> chosenImageKind(const CreatePanel& controls) {
    if (controls.Option1->isChecked()) return ImageKind::Complete;
    if (controls.Option2->isChecked()) return ImageKind::Truncated;
    return std::nullopt;
}

// driveOf turns the list's text into a drive. The sizes, kind and map damage come from the last
// analysis, not from the controls.
ImageCreationPlan creationPlan(const CreatePanel& controls) {
    return {driveOf(controls.drvDrive->currentText().toStdString()),
            chosenImageKind(controls),
            controls.analysis.sizes,
            controls.analysis.kind,
            controls.Label11->text().toStdString(),
            controls.analysis.mapDamage};
}

}  // namespace sectorama::ui
