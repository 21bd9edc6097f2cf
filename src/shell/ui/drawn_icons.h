// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures, drawn in code: toolbar and panel buttons, the task list's pictures and
// the attribute list's row pictures.
// Each is drawn on a 16 x 16 grid and scaled, so it stays sharp at any size.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace sectorama::ui {

enum class Picture {
    // The task list's picture list, numbers 1 to 13.
    CreateImage = 1,  // disk with an arrow down into a folder
    RestoreImage,     // disk with an arrow up out of a folder
    CopyDisk,         // blue cylinder
    MountImage,       // letters A over Z with a down arrow
    Diagnostics,      // funnel with an equals sign
    Help,             // yellow question mark
    NewDocument,
    Funnel,
    HardDrive,   // grey hard drive
    LightAmber,  // traffic lights
    LightGreen,
    LightRed,
    HardDriveTemp,  // hard drive with a red mark
    // Toolbar and panel buttons.
    Back,
    Home,
    Forward,
    CopyDisks,   // two cylinders
    BootSector,  // boot sector backup file
    Mbr,         // MBR backup file
    Power,       // restart / shut down
    BootMenu,    // boot menu entry
    Refresh,
    CheckDisk,
    Details,
    Defrag,
    Browse,
    // The attribute list's row pictures.
    RowOk,        // green disc with a tick
    RowChanged,   // orange triangle with an exclamation mark
    RowCritical,  // red disc with a cross
};

QPixmap drawnPixmap(Picture picture, int size);
// Drawn at 16 and 32 pixels.
QIcon drawnIcon(Picture picture);

}  // namespace sectorama::ui
