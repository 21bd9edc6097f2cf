// The create panel's controls read as the image creation core takes them.
#pragma once

#include "imaging/create_panel.h"
#include "shell/ui/main_panels.h"

namespace sectorama::ui {

// drvDrive's current entry, the options' checked states, FSlbl and Label11 as they are now.
sectorama::CreatePanel createPanelFields(const CreatePanel& controls);

}  // namespace sectorama::ui
