// SPDX-License-Identifier: GPL-3.0-or-later
// The disk copy panel's handlers: the ">" buttons that show a disk's values with the pair check,
// and "Next >>". Each reads the controls into the core's choice, runs the core and shows the
// result.
#pragma once

#include "diskcopy/copy_choice.h"
#include "diskcopy/ui/disk_copy_panel.h"

namespace sectorama::ui {

class MainHost;

// Connects the panel's controls and lets the main window load Disk2Disk.
void wireDiskCopyPanel(MainHost& main, DiskCopyPanel& controls);

// The panel's controls as the core reads them: the lists' texts, the facts the ">" buttons
// fetched, and the numbers in the total fields (the destination's can be typed over).
DiskCopyChoice diskCopyChoice(const DiskCopyPanel& controls);

}  // namespace sectorama::ui
