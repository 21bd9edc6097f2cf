// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ui/create_panel.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {
namespace {

// A small swatch of one colour of the cluster map's legend.
QLabel* swatch(QWidget* parent, const char* name, const QColor& colour, QPoint at) {
    // Makes a 12 × 12 framed box at `at`. autoFillBackground is needed, because without it the
    // palette's Window colour would not paint the label.
    auto* key = placed<QLabel>(parent, name, QRect(at, QSize(12, 12)));
    key->setFrameStyle(QFrame::Box | QFrame::Plain);
    key->setAutoFillBackground(true);
    // The label's palette is copied, changed and set back, so only this label takes the colour.
    QPalette palette = key->palette();
    palette.setColor(QPalette::Window, colour);
    key->setPalette(palette);
    return key;
}

}  // namespace

// Places every control of the create panel at fixed positions inside a panel frame made in area.
// No signal is connected here.
CreatePanel buildCreatePanel(QWidget* area, Platform& platform) {
    // c{} starts every pointer null and analysis value-initialized. Each of the 23 pointers is set
    // before the return.
    CreatePanel c{};
    c.FrameCreate = makePanelFrame(area, Panel::Create);
    QGroupBox* f = c.FrameCreate;
    c.drvDrive = placed<DriveListBox>(f, "drvDrive", QRect(12, 21, 214, 22));
    // The drive list is filled from the platform at once, so it has entries before any handler
    // uses it.
    c.drvDrive->refresh(platform);
    c.Command15 = makePictureButton(f, "Command15", Picture::Refresh, {232, 20},
                                    "Refresh the cluster analysis map");
    c.Command14 = makePictureButton(f, "Command14", Picture::CheckDisk, {258, 20},
                                    "Check the select drive for errors");
    c.FSlbl = makeValue(f, "FSlbl", QRect(290, 22, 80, 20), "File system of selected volume");
    c.Command1 = makePictureButton(f, "Command1", Picture::Details, {376, 20},
                                   "Click to view file system details for the selected drive");
    // File system details start disabled.
    c.Command1->setEnabled(false);

    c.fraInfo = makeFrame(f, "fraInfo", " Cluster Map Analysis ", QRect(8, 48, 476, 72));
    c.picImage = placed<QLabel>(c.fraInfo, "picImage", QRect(9, 18, 457, 25),
                                "Cluster map: Use vs. unused clusters");
    // A 2-pixel sunken border leaves the 453 x 21 drawing area of the map.
    c.picImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    c.picImage->setLineWidth(2);
    c.picImage->setAutoFillBackground(true);
    QPalette mapGround = c.picImage->palette();
    // The map's drawing area gets the panel grey as its ground.
    mapGround.setColor(QPalette::Window, kPanelGrey);
    c.picImage->setPalette(mapGround);
    // Magenta marks free clusters and blue marks used ones. Each swatch sits 3 pixels below its
    // caption's top, which centres the 12-pixel box on the 18-pixel caption: (18 - 12) / 2 = 3.
    c.picFree = swatch(c.fraInfo, "picFree", QColor(255, 0, 255), {10, 51});
    makeCaption(c.fraInfo, "Free clusters", QRect(27, 48, 90, 18));
    c.picUsed = swatch(c.fraInfo, "picUsed", QColor(0, 0, 255), {130, 51});
    makeCaption(c.fraInfo, "Used clusters", QRect(147, 48, 90, 18));

    // An untitled frame holds the read-only remarks box and the defrag button.
    c.Frame3 = makeFrame(f, "Frame3", QString(), QRect(8, 122, 476, 50));
    makeCaption(c.Frame3, "Remarks:", QRect(10, 8, 56, 18));
    c.Text9 = placed<QPlainTextEdit>(c.Frame3, "Text9", QRect(68, 7, 368, 36),
                                     "Quick analysis fragmentation results");
    c.Text9->setReadOnly(true);
    // The remarks box never shows a vertical scroll bar, even when its text runs past its 36-pixel
    // height.
    c.Text9->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.Command3 = makePictureButton(c.Frame3, "Command3", Picture::Defrag, {442, 13}, "Run defrag");

    c.Frame4 = makeFrame(f, "Frame4", " Options ", QRect(8, 174, 476, 64));
    // Both radio buttons have Frame4 as parent, so Qt's auto-exclusivity lets only one be checked.
    // Truncated is the one checked when the panel is built.
    c.Option1 =
        placed<QRadioButton>(c.Frame4, "Option1", QRect(10, 18, 300, 20),
                             "Select to image the entire drive, from the first to the last sector");
    c.Option1->setText("Complete Image");
    c.Option2 = placed<QRadioButton>(
        c.Frame4, "Option2", QRect(10, 39, 300, 20),
        "Select to create an image from the first sector upto the last USED sector");
    c.Option2->setText("Truncated Image");
    c.Option2->setChecked(true);
    // lblCompl and lblCutt stand beside the two options and start empty.
    c.lblCompl = placed<QLabel>(c.Frame4, "lblCompl", QRect(318, 19, 150, 18));
    c.lblCutt = placed<QLabel>(c.Frame4, "lblCutt", QRect(318, 40, 150, 18));

    // Label11 shows the chosen image file, with the browse button at its right.
    c.Frame5 = makeFrame(f, "Frame5", " Image File ", QRect(8, 240, 476, 50));
    c.Label11 = makeValue(c.Frame5, "Label11", QRect(10, 19, 424, 22),
                          "Select the image file where the image should be written to");
    c.Command2 = makePictureButton(c.Frame5, "Command2", Picture::Browse, {442, 18},
                                   "Browse for your image file");

    // The banner and the Back and Next buttons sit below the frames, at y 305, in the same places
    // as on the restore panel.
    addPanelBanner(f);
    c.Command8 =
        makeButton(f, "Command8", "<< &Back", QRect(306, 305, 86, 27), "Back to the main menu");
    c.Command7 = makeButton(f, "Command7", "&Next >>", QRect(398, 305, 86, 27),
                            "Click to proceed to the image creation dialog");
    return c;
}

}  // namespace sectorama::ui
