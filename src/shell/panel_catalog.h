// SPDX-License-Identifier: GPL-3.0-or-later
// The six panels of the main window as data: frame name, caption, window title, help page.
#pragma once

#include <array>

#include "shell/panel.h"

namespace sectorama {

struct PanelInfo {
    Panel panel;
    const char* frameName;    // the panel frame's object name
    const char* caption;      // the frame's caption
    const char* windowTitle;  // the caption the window takes while the panel is shown
    const char* helpPage;     // file name below the program's help folder
};

inline constexpr const char* kMainTitle = "Quillfen Sectorama™";

// In the order in which the help lookup tests the panels.
inline constexpr std::array<PanelInfo, 6> kPanelCatalog{{
    {Panel::Home, "frameSelect", " Pick a task ", kMainTitle, "frameset.htm"},
    {Panel::Diagnostics, "FrameDiag", " Diagnostics ", "HD diagnostics & tests", "hlp_diag.htm"},
    {Panel::Create, "FrameCreate", " Create image file ", "Create RAW Disk Image", "hlp_img.htm"},
    {Panel::Restore, "FrameRestore", " Restore RAW Image File ", "Restore RAW Disk Image",
     "hlp_img.htm"},
    {Panel::DiskCopy, "FrameDisk2Disk", " Disk to Disk ", "Copy entire Disk", "hlp_clone.htm"},
    {Panel::Mount, "FrameMap", " Mount and unmount image files ", "Mount / unmount image files",
     "hlp_mount.htm"},
}};

// The catalogue row of a panel; nullptr for Panel::None.
const PanelInfo* panelInfo(Panel panel);

}  // namespace sectorama
