// SPDX-License-Identifier: GPL-3.0-or-later
// What the toolbar, the title buttons and the Back buttons do, and where the panels' own handlers
// and the task list's clicks are connected.
#include <QAbstractButton>

#include "bootrecords/ui/boot_record_window.h"
#include "diagnostics/ui/diag_panel_handlers.h"
#include "diskcopy/ui/disk_copy_panel_handlers.h"
#include "imaging/ui/create_panel_handlers.h"
#include "imaging/ui/restore_panel_handlers.h"
#include "mount/ui/mount_panel_handlers.h"
#include "shell/ui/frm_main.h"
#include "shell/ui/skinned_frame.h"
#include "shell/ui/slot_guard.h"
#include "surface/ui/frm_test_window.h"
#include "system/ui/system_controls.h"

namespace sectorama::ui {

void frmMain::wireHandlers() {
    // caught routes each handler through handle, so an exception raised by a click ends in an
    // error box. Passing this as the context drops the connection when the window is destroyed.
    const auto onClick = [this](QAbstractButton* button, auto handler) {
        connect(button, &QAbstractButton::clicked, this, caught(handler));
    };
    onClick(frameButton(*this, "imgTitleHelp"), [this] { showAbout(); });
    onClick(frameButton(*this, "imgTitleMinimize"), [this] { showMinimized(); });
    // close() goes through closeEvent, which marks the window closed and closes the windows beside
    // it.
    onClick(frameButton(*this, "imgTitleClose"), [this] { close(); });

    // Back and Forward step around the panel ring from whichever panel is visible; they do nothing
    // when none is.
    onClick(toolbar.CmcBack, [this] { moveBack(); });
    onClick(toolbar.CmdHome, [this] { showPanel(Panel::Home); });
    onClick(toolbar.CmdFwd, [this] { moveForward(); });
    onClick(toolbar.cmdsmart, [this] { showPanel(Panel::Diagnostics); });
    onClick(toolbar.Command16, [this] { showPanel(Panel::Create); });
    onClick(toolbar.Command17, [this] { showPanel(Panel::Restore); });
    onClick(toolbar.Command18, [this] { showPanel(Panel::DiskCopy); });
    onClick(toolbar.Command21, [this] { showPanel(Panel::Mount); });
    // When no factory builds the slot, showWindow returns nullptr and nothing opens.
    onClick(toolbar.Command4, [this] { showWindow(WindowSlot::frmBoot); });
    onClick(toolbar.Command5, [this] { showWindow(WindowSlot::frmMBRBR); });

    // Each Back button runs its panel's back steps, which always end on the Home panel.
    onClick(createPanel.Command8, [this] { backFrom(Panel::Create); });
    onClick(restorePanel.Command23, [this] { backFrom(Panel::Restore); });
    onClick(diskCopyPanel.Command28, [this] { backFrom(Panel::DiskCopy); });
    onClick(mountPanel.Command12, [this] { backFrom(Panel::Mount); });
    onClick(diagPanel.Command32, [this] { backFrom(Panel::Diagnostics); });
    // The panels' own buttons are connected by their task modules, each receiving this window as
    // its MainHost.
    wireCreatePanel(*this, createPanel);
    wireRestorePanel(*this, restorePanel);
    wireDiskCopyPanel(*this, diskCopyPanel);
    wireDiagPanel(*this, diagPanel);
    wireMountPanel(*this, mountPanel);
    registerBootRecordWindows(*this);
    wireSurfaceTest(*this, diagPanel);
    wireSystemControls(*this, toolbar, createPanel);

    // itemClicked passes the clicked item, so caught, which wraps handlers with no arguments,
    // cannot be used here. handle wraps a lambda that captures the item instead.
    connect(homePanel.dispatchlst, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { handle([this, item] { dispatchTask(item); }); });
}

// Exceptions thrown by the handler are caught here and their text is shown through messages_.
void frmMain::handle(const std::function<void()>& handler) {
    catchAtSlot(messages_, handler);
}

}  // namespace sectorama::ui
