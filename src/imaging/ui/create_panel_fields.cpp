/*
 * Copies the create panel's widgets into the core's plain CreatePanel fields. Each control is read
 * once, at the call, so later edits in the panel don't reach the copy.
 */
#include "imaging/ui/create_panel_fields.h"

#include "shell/ui/drive_list_box.h"

namespace sectorama::ui {

sectorama::CreatePanel createPanelFields(const CreatePanel& controls) {
    sectorama::CreatePanel fields;
    fields.drvDrive = controls.drvDrive->currentText().toStdString();
    fields.Option1 = controls.Option1->isChecked();
    fields.Option2 = controls.Option2->isChecked();
    fields.FSlbl = controls.FSlbl->text().toStdString();
    fields.Label11 = controls.Label11->text().toStdString();
    return fields;
}

}  // namespace sectorama::ui
