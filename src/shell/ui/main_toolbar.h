// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar strip of the main window: thirteen picture buttons.
#pragma once

#include <QFrame>
#include <QToolButton>

namespace sectorama::ui {

struct MainToolbar {
    QFrame* Frame2;
    QToolButton* CmcBack;  // previous panel in the ring
    QToolButton* CmdHome;
    QToolButton* CmdFwd;     // next panel in the ring
    QToolButton* cmdsmart;   // diagnostics panel
    QToolButton* Command16;  // create panel
    QToolButton* Command17;  // restore panel
    QToolButton* Command18;  // disk copy panel
    QToolButton* Command21;  // mount panel
    QToolButton* Command4;   // boot sector window
    QToolButton* Command5;   // MBR window
    QToolButton* Command29;  // restart / power off, enabled in safe mode only
    QToolButton* bootmenu;   // safe-boot menu entry
    QToolButton* Command19;  // help page of the visible panel
};

inline constexpr QSize kToolbarSize(492, 44);

MainToolbar buildToolbar(QWidget* window, QPoint at);

}  // namespace sectorama::ui
