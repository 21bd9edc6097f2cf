// The task list's way into a disk's quick test.
#pragma once

namespace sectorama::ui {

class frmMain;

// Run with the disk's number already in phsmart: the diagnostics panel is shown with "Quick
// test" chosen. Until the surface test window exists, the panel is where the item leads; that
// window opens here once it does.
void openQuickTest(frmMain& main);

}  // namespace sectorama::ui
