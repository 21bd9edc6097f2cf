// SPDX-License-Identifier: GPL-3.0-or-later
// The restore panel's handlers: the destination and image choices with their check, and
// "Next >>". Each runs the core on the panel's choice and shows the result in the controls.
#pragma once

namespace sectorama::ui {

class MainHost;
struct RestorePanel;

// Connects the panel's controls and lets the main window load RestoreImage.
void wireRestorePanel(MainHost& main, RestorePanel& panel);

}  // namespace sectorama::ui
