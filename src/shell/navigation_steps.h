// SPDX-License-Identifier: GPL-3.0-or-later
// The step order of every panel switch. The order matters: listDisks appends to lists that the
// resets empty, so a show that lists disks resets its own panel first and the others after.
#pragma once

#include <span>

#include "shell/panel.h"

namespace sectorama {

enum class NavStep {
    ShowPanel,  // make the target panel visible and hide the other five
    SetTitle,   // the window caption of the target panel
    ClearCreate,
    ClearMount,
    ClearRestImg,
    ClearDsk2Dsk,
    ClearDiag,
    ListDisks,  // may end the program; no later step runs then
    BuildTaskList,
    AnalyseCreateDrive,  // the create panel's preselected drive, as a choice of it would
};

// The show of a panel (toolbar buttons, ring moves, task items). Empty for Panel::None.
std::span<const NavStep> showSteps(Panel target);

// A Back button of a task panel: title, home, the panel's own reset, task list.
std::span<const NavStep> backSteps(Panel from);

// The diagnostics show of the task list: no cleardiag, the last task list build ran it.
std::span<const NavStep> taskListDiagnosticsSteps();

// The task list's quick test item: the diagnostics panel without the disk list or its own reset.
std::span<const NavStep> quickTestSteps();

// The task list's status item, after the disk's query: the disk list, then the panel as the
// query left it.
std::span<const NavStep> driveStatusSteps();

}  // namespace sectorama
