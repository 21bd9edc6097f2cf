// SPDX-License-Identifier: GPL-3.0-or-later
// The create panel's analysis handlers: a change of `drvDrive` and the refresh button `Command15`
// analyse the volume and show the results; `Command1` opens the details window.
#pragma once

namespace sectorama::ui {

class MainHost;
struct CreatePanel;

// Connects the handlers and registers the details window.
void wireCreatePanelAnalysis(MainHost& main, CreatePanel& panel);

// What a change of the drive list and Command15 do: the cluster usage analysis of the current
// entry's drive, its results shown on the panel, then Command1 enabled.
void analyseChosenDrive(MainHost& main, CreatePanel& panel);

}  // namespace sectorama::ui
