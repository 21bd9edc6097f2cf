// SPDX-License-Identifier: GPL-3.0-or-later
// For scripts/screenshot: show a panel or window, then write a picture of the screen area that
// the program's windows cover and leave the event loop.
#pragma once

#include <QString>

namespace sectorama::ui {

class frmMain;

// showName: the object name of a panel ("FrameCreate") or of a window ("About", "CreateImage"),
// or the text of a task list item, which is clicked ("Status Drive 0"); empty for the main window
// as it starts. The create panel is shown with a drive chosen (drive, e.g. "d:", or the current
// entry), so that it shows its analysis; FSDetails is then opened by the panel's details button.
// The diagnostics panel with a drive (a disk number, "0") shows that disk's query, and
// frmSmartHistory with a drive that disk's S.M.A.R.T. history after the query. Exit code 0
// when the PNG was written.
void scheduleScreenshot(frmMain& main, const QString& file, const QString& showName,
                        const QString& drive = {});

}  // namespace sectorama::ui
