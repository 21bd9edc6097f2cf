// The restore panel's handlers: the destination and image choices with their check, and
// "Next >>". Each reads the controls into the core's fields, runs the core and shows the result.
#pragma once

#include "imaging/restore_panel.h"
#include "shell/ui/main_panels.h"

namespace sectorama::ui {

class frmMain;

// Connects the panel's controls and lets the main window load RestoreImage.
void wireRestorePanel(frmMain& main);

// The panel's controls as the core reads them.
sectorama::RestorePanel restorePanelFields(const RestorePanel& controls);

}  // namespace sectorama::ui
