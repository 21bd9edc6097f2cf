// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/main_toolbar.h"

#include "shell/ui/drawn_icons.h"
#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {
namespace {

// The member pointer lets one table both build each button and store it in its own MainToolbar
// field.
struct ToolbarButton {
    QToolButton* MainToolbar::*member;
    const char* name;
    const char* tooltip;
    Picture picture;
    bool startsGroup;  // a wider gap before it
};

// Table order is the left-to-right order of the buttons on the toolbar.
constexpr ToolbarButton kButtons[] = {
    {&MainToolbar::CmcBack, "CmcBack", "Browse to previous menu", Picture::Back, false},
    {&MainToolbar::CmdHome, "CmdHome", "Home: main menu", Picture::Home, false},
    {&MainToolbar::CmdFwd, "CmdFwd", "Browse to next menu", Picture::Forward, false},
    {&MainToolbar::cmdsmart, "cmdsmart", "Select the Disk Diagnostics Menu", Picture::Diagnostics,
     true},
    {&MainToolbar::Command16, "Command16", "Create an image of a partition", Picture::CreateImage,
     false},
    {&MainToolbar::Command17, "Command17", "Restore an image to a partition", Picture::RestoreImage,
     false},
    {&MainToolbar::Command18, "Command18", "Copy one physical disk to another one",
     Picture::CopyDisks, false},
    {&MainToolbar::Command21, "Command21", "Assign a drive letter to an image file",
     Picture::MountImage, false},
    {&MainToolbar::Command4, "Command4", "Create/Restore a boot sector backup file",
     Picture::BootSector, true},
    {&MainToolbar::Command5, "Command5", "Create/Restore MBR backup file", Picture::Mbr, false},
    {&MainToolbar::Command29, "Command29", "Reboot or shutdown the PC", Picture::Power, true},
    {&MainToolbar::bootmenu, "bootmenu", "Add/Remove safeboot item to/from boot menu",
     Picture::BootMenu, false},
    {&MainToolbar::Command19, "Command19", "Help", Picture::Help, false},
};

constexpr int kButtonStep = 30;
constexpr int kGroupGap = 14;

}  // namespace

MainToolbar buildToolbar(QWidget* window, QPoint at) {
    MainToolbar toolbar{};
    toolbar.Frame2 = placed<QFrame>(window, "Frame2", QRect(at, kToolbarSize));
    toolbar.Frame2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Starting at 10, each button advances x by 30, and a group start adds 14 before its button.
    // This gives CmcBack 10, CmdHome 40, CmdFwd 70, cmdsmart 114, Command16 144, Command17 174,
    // Command18 204, Command21 234, Command4 278, Command5 308, Command29 352, bootmenu 382 and
    // Command19 412.
    int x = 10;
    for (const ToolbarButton& entry : kButtons) {
        if (entry.startsGroup) x += kGroupGap;
        QToolButton* button =
            makePictureButton(toolbar.Frame2, entry.name, entry.picture, {x, 10}, entry.tooltip);
        button->setIconSize(QSize(20, 20));
        button->setAutoRaise(true);
        // Without this store, the toolbar field would stay null even though the button exists in
        // Frame2.
        toolbar.*(entry.member) = button;
        x += kButtonStep;
    }
    return toolbar;
}

}  // namespace sectorama::ui
