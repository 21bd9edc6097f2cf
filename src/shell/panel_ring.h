// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed cycle of task panels that the toolbar's forward and back buttons follow. There is no
// history: the next and previous panels depend on the visible one only.
#pragma once

#include <array>

#include "shell/panel.h"

namespace sectorama {

struct RingRow {
    Panel visible;
    Panel forward;  // what CmdFwd shows
    Panel back;     // what CmcBack shows
};

inline constexpr std::array<RingRow, 6> kPanelRing{{
    {Panel::Home, Panel::Diagnostics, Panel::Mount},
    {Panel::Diagnostics, Panel::Create, Panel::Mount},
    {Panel::Create, Panel::Restore, Panel::Diagnostics},
    {Panel::Restore, Panel::DiskCopy, Panel::Create},
    {Panel::DiskCopy, Panel::Mount, Panel::Restore},
    {Panel::Mount, Panel::Diagnostics, Panel::DiskCopy},
}};

// Panel::None when no panel is visible: the buttons then do nothing.
Panel ringForward(Panel visible);
Panel ringBack(Panel visible);

}  // namespace sectorama
