// For scripts/screenshot: show a panel or window, then write a picture of the screen area that
// the program's windows cover and leave the event loop.
#pragma once

#include <QString>

namespace sectorama::ui {

class frmMain;

// showName: the object name of a panel ("FrameCreate") or of a window ("About", "CreateImage");
// empty for the main window as it starts. Exit code 0 when the PNG was written.
void scheduleScreenshot(frmMain& main, const QString& file, const QString& showName);

}  // namespace sectorama::ui
