// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/navigation_steps.h"

#include <array>

namespace sectorama {
namespace {

using enum NavStep;

// The create panel is entered with its preselected drive analysed: without the analysis its
// sector counts are empty and "Next >>" would image nothing.
constexpr std::array kShowCreate{ShowPanel,    SetTitle,     ClearCreate, ClearMount,
                                 ClearRestImg, ClearDsk2Dsk, ClearDiag,   AnalyseCreateDrive};
// Restore and mount list no disks, so the order of their resets does not matter; every panel,
// their own included, is reset.
constexpr std::array kShowRestore{ShowPanel,    SetTitle,     ClearCreate, ClearMount,
                                  ClearRestImg, ClearDsk2Dsk, ClearDiag};
// Mount's show is the restore show's exact step list.
constexpr std::array kShowMount = kShowRestore;
// Disk copy resets its own panel before ListDisks fills its lists and resets the other panels
// after. Its own reset is not repeated after the listing.
constexpr std::array kShowDiskCopy{ClearDsk2Dsk, ListDisks,  ShowPanel,    SetTitle,
                                   ClearCreate,  ClearMount, ClearRestImg, ClearDiag};
// Diagnostics follows the same order as disk copy: its own reset, the disk list, then the others.
constexpr std::array kShowDiagnostics{ClearDiag,   ListDisks,  ShowPanel,    SetTitle,
                                      ClearCreate, ClearMount, ClearRestImg, ClearDsk2Dsk};
// Home sets the title before showing the panel and builds the task list last, after every reset.
constexpr std::array kShowHome{SetTitle,     ShowPanel,    ClearCreate, ClearMount,
                               ClearRestImg, ClearDsk2Dsk, ClearDiag,   BuildTaskList};
// Lists disks first with nothing reset before it. ClearDiag is left out, because the task list
// build already ran it.
constexpr std::array kTaskListDiagnostics{ListDisks,  ShowPanel,    SetTitle,    ClearCreate,
                                          ClearMount, ClearRestImg, ClearDsk2Dsk};
// The quick test item's way in: no disk list, the test is for the item's disk.
constexpr std::array kQuickTest{ShowPanel,  SetTitle,     ClearCreate,
                                ClearMount, ClearRestImg, ClearDsk2Dsk};
// The status item's, after its query: no reset, the panel shows that query.
constexpr std::array kDriveStatus{ListDisks, ShowPanel, SetTitle};

// A Back resets only the panel being left and rebuilds the task list; the other panels keep what
// they hold.
constexpr std::array kBackCreate{SetTitle, ShowPanel, ClearCreate, BuildTaskList};
constexpr std::array kBackRestore{SetTitle, ShowPanel, ClearRestImg, BuildTaskList};
constexpr std::array kBackDiskCopy{SetTitle, ShowPanel, ClearDsk2Dsk, BuildTaskList};
constexpr std::array kBackMount{SetTitle, ShowPanel, ClearMount, BuildTaskList};
constexpr std::array kBackDiagnostics{SetTitle, ShowPanel, ClearDiag, BuildTaskList};

}  // namespace

// Each array has static storage, so the returned span stays valid for the program's lifetime.
// Panel::None gives an empty span, meaning no steps.
std::span<const NavStep> showSteps(Panel target) {
    switch (target) {
        case Panel::Home:
            return kShowHome;
        case Panel::Create:
            return kShowCreate;
        case Panel::Restore:
            return kShowRestore;
        case Panel::DiskCopy:
            return kShowDiskCopy;
        case Panel::Mount:
            return kShowMount;
        case Panel::Diagnostics:
            return kShowDiagnostics;
        case Panel::None:
            break;
    }
    return {};
}

std::span<const NavStep> backSteps(Panel from) {
    switch (from) {
        case Panel::Create:
            return kBackCreate;
        case Panel::Restore:
            return kBackRestore;
        case Panel::DiskCopy:
            return kBackDiskCopy;
        case Panel::Mount:
            return kBackMount;
        case Panel::Diagnostics:
            return kBackDiagnostics;
        case Panel::Home:
        // Home has no Back, so it gives no steps, the same as None.
        case Panel::None:
            break;
    }
    return {};
}

std::span<const NavStep> taskListDiagnosticsSteps() {
    return kTaskListDiagnostics;
}

std::span<const NavStep> quickTestSteps() {
    return kQuickTest;
}

std::span<const NavStep> driveStatusSteps() {
    return kDriveStatus;
}

}  // namespace sectorama
