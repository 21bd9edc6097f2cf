// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ui/restore_panel.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {

// Lays out the destination frame above the image frame, then the banner with Back and Next. No
// handler is connected here, and choice starts default-constructed.
RestorePanel buildRestorePanel(QWidget* area, Platform& platform) {
    RestorePanel r{};
    r.FrameRestore = makePanelFrame(area, Panel::Restore);
    QGroupBox* f = r.FrameRestore;

    r.Frame13 = makeFrame(f, "Frame13", QString(), QRect(8, 20, 476, 92));
    makeCaption(r.Frame13, "Select destination drive", QRect(12, 12, 200, 18));
    r.drvDrive2 = placed<DriveListBox>(r.Frame13, "drvDrive2", QRect(12, 32, 200, 22));
    // The destination list is filled from the platform as soon as it is built.
    r.drvDrive2->refresh(platform);
    makeCaption(r.Frame13, "File system", QRect(226, 12, 90, 18));
    r.lblbewaar = makeValue(r.Frame13, "lblbewaar", QRect(226, 33, 90, 20),
                            "File system type for selected drive");
    makeCaption(r.Frame13, "File System size", QRect(330, 12, 134, 18));
    // The destination size is a QLineEdit, while the image's size is a QLabel. showChoice sets
    // both only through setText.
    r.txtbewaar = makeText(r.Frame13, "txtbewaar", QRect(330, 32, 134, 22),
                           "Size of the file system of selected drive");

    // This frame is taller than the destination frame because the image's file system and size sit
    // in a second row, at y 70 and 90, under the path.
    r.Frame12 = makeFrame(f, "Frame12", QString(), QRect(8, 120, 476, 128));
    makeCaption(r.Frame12, "Select an image file", QRect(12, 12, 200, 18));
    r.Label29 = makeValue(r.Frame12, "Label29", QRect(12, 32, 420, 22),
                          "Select the file that contains the image file");
    r.Command22 = makePictureButton(r.Frame12, "Command22", Picture::Browse, {440, 31},
                                    "Click to browse for the image file");
    makeCaption(r.Frame12, "File System", QRect(12, 70, 90, 18));
    r.fslblrest = makeValue(r.Frame12, "fslblrest", QRect(12, 90, 90, 20),
                            "File system for partition contained in the image file");
    makeCaption(r.Frame12, "File System size", QRect(116, 70, 134, 18));
    r.FSSizeImg = makeValue(r.Frame12, "FSSizeImg", QRect(116, 90, 134, 20),
                            "Size of the file system for the drive contained in the image file");

    addPanelBanner(f);
    // Back and Next take the same places as on the create panel: x 306 and 398, y 305, each 86 ×
    // 27.
    r.Command23 =
        makeButton(f, "Command23", "<< Back ", QRect(306, 305, 86, 27), "Back to the main menu");
    r.Command24 = makeButton(f, "Command24", "Next >>", QRect(398, 305, 86, 27),
                             "proceed to the disk copy dialog");
    // Next starts disabled, and showChoice later sets it from choice.nextEnabled.
    r.Command24->setEnabled(false);
    return r;
}

}  // namespace sectorama::ui
