// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and end of the main window, and the windows that live beside it.
#include <QCloseEvent>

#include "shell/ui/frm_main.h"
#include "shell/ui/skinned_frame.h"

namespace sectorama::ui {

// The window is shown and painted before the slow task-list build, so it answers while disks are
// queried.
void frmMain::startUp() {
    show();
    repaint();
    applyMainFrame(*this);
    // The reboot/shutdown button is usable only in safe mode.
    toolbar.Command29->setEnabled(platform_.isSafeMode());
    diagPanel.Check1->setEnabled(true);
    buildTaskList();
    // Either the build ended the program or the window was closed during it; the mount lists are
    // then not filled.
    if (gone()) return;
    fillMountLists(mountPanel);
    homePanel.dispatchlst->setToolTip("Click on selected item to start a specific task.");
}

void frmMain::closeEvent(QCloseEvent* event) {
    // closed_ is set first, so a start-up still waiting in a query sees it and stops.
    closed_ = true;
    windows_.closeAll();
    event->accept();
}

QWidget* frmMain::showWindow(WindowSlot slot) {
    QWidget* window = windows_.load(slot);
    if (window == nullptr) return nullptr;
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void frmMain::showAbout() {
    showWindow(WindowSlot::About);
}

void frmMain::endProgram(int exitCode) {
    // The flag is set before the end runs, so gone() holds even if the event loop has not started
    // yet.
    programEnded_ = true;
    hide();
    programEnd_(exitCode);
}

}  // namespace sectorama::ui
