// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's system controls: the safe-boot menu entry (`bootmenu`), the restart button
// (`Command29`), the help button (`Command19`) and the create panel's outside tools, the
// defragmenter (`Command3`) and the check of the chosen drive (`Command14`). Each handler reads
// the window and calls the system task; the task decides and says what happened.
#pragma once

namespace sectorama::ui {

class MainHost;
struct MainToolbar;
struct CreatePanel;

void wireSystemControls(MainHost& main, MainToolbar& toolbar, CreatePanel& createPanel);

// The help page of the visible panel, opened with the desktop's document handler; nothing while
// no panel is visible. The help button and the task list's help item both run it.
void openHelpForVisiblePanel(MainHost& main);

}  // namespace sectorama::ui
