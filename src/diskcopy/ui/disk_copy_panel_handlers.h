// The disk copy panel's handlers: the ">" buttons that show a disk's values with the pair check,
// and "Next >>". Each reads the controls into the core's fields, runs the core and shows the
// result.
#pragma once

#include "diskcopy/copy_panel.h"
#include "shell/ui/main_panels.h"

namespace sectorama::ui {

class frmMain;

// Connects the panel's controls and lets the main window load Disk2Disk.
void wireDiskCopyPanel(frmMain& main);

// The panel's controls as the core reads them.
sectorama::DiskCopyPanel diskCopyPanelFields(const DiskCopyPanel& controls);

}  // namespace sectorama::ui
