// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>

#include "diskcopy/ui/disk_copy_panel.h"
#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {
namespace {

// One side of the copy, source or destination: both are built alike into their own members.
struct Side {
    // The x position of the side's frame inside FrameDisk2Disk: 8 for the source, 250 for the
    // destination, so the two 234-wide frames sit side by side.
    int left;
    const char* frameName;
    const char* caption;
    // The fields typed as pointers to DiskCopyPanel members let buildSide store each control it
    // makes in this side's own member, through d.*member, so one function builds both sides.
    QGroupBox* DiskCopyPanel::*frame;
    const char* listName;
    const char* listTip;
    QComboBox* DiskCopyPanel::*list;
    const char* updateName;
    const char* updateTip;
    QPushButton* DiskCopyPanel::*update;
    const char* geometryName;
    const char* geometryTip;
    // When true, the geometry frame takes the bold font of the ">" button; only the source sets
    // it.
    bool geometryBold;
    QGroupBox* DiskCopyPanel::*geometry;
    std::array<const char*, 4> valueNames;  // cylinders, heads, sectors per track, total sectors
    std::array<QLineEdit * DiskCopyPanel::*, 4> values;
    // Passed to makeText for all four value fields: the source's are built read-only, the
    // destination's stay editable, so its total can be typed over.
    bool valuesReadOnly;
    const char* sizeName;
    QLabel* DiskCopyPanel::*size;
};

const Side kSource{8,
                   "Frame16",
                   " Select Source ",
                   &DiskCopyPanel::Frame16,
                   "Phsource",
                   "Select the physical disk you want to copy data from",
                   &DiskCopyPanel::Phsource,
                   "Command25",
                   "Click to update values for the source disk",
                   &DiskCopyPanel::Command25,
                   "Frame15",
                   "Geometry and size values for the source disk",
                   true,
                   &DiskCopyPanel::Frame15,
                   {"txtscyl", "txtshead", "txtssect", "txtstot"},
                   {&DiskCopyPanel::txtscyl, &DiskCopyPanel::txtshead, &DiskCopyPanel::txtssect,
                    &DiskCopyPanel::txtstot},
                   true,
                   "Label47",
                   &DiskCopyPanel::Label47};

const Side kDestination{250,
                        "Frame17",
                        " Select Destination ",
                        &DiskCopyPanel::Frame17,
                        "Phdestination",
                        "Select the disk where you want to copy to",
                        &DiskCopyPanel::Phdestination,
                        "Command26",
                        "Click to update values for the destination disk",
                        &DiskCopyPanel::Command26,
                        "Frame18",
                        "Geometry and size values for the destination disk",
                        false,
                        &DiskCopyPanel::Frame18,
                        {"txtdcyl", "txtdhead", "txtdsect", "txtdtot"},
                        {&DiskCopyPanel::txtdcyl, &DiskCopyPanel::txtdhead,
                         &DiskCopyPanel::txtdsect, &DiskCopyPanel::txtdtot},
                        false,
                        "Label48",
                        &DiskCopyPanel::Label48};

// Builds one side top to bottom: its frame, the disk list with its caption, the ">" button, the
// geometry frame with four captions and fields, then the disk size value. Each control is stored
// through the side's member pointers.
void buildSide(DiskCopyPanel& d, const Side& side) {
    QGroupBox* frame =
        makeFrame(d.FrameDisk2Disk, side.frameName, side.caption, QRect(side.left, 20, 234, 222));
    d.*side.frame = frame;
    makeCaption(frame, "\\\\.\\PhysicalDisk", QRect(10, 27, 96, 18));
    d.*side.list = makeComboList(frame, side.listName, QRect(108, 25, 56, 22), side.listTip);
    QPushButton* update =
        makeButton(frame, side.updateName, ">", QRect(170, 24, 28, 24), side.updateTip);
    // The bold font is derived from the button's own font and reused for the geometry frame when
    // geometryBold is set.
    QFont bold = update->font();
    bold.setBold(true);
    update->setFont(bold);
    d.*side.update = update;

    QGroupBox* geometry = makeFrame(frame, side.geometryName, " disk geometry ",
                                    QRect(8, 58, 218, 122), side.geometryTip);
    // The frame's font is kept before the geometry frame may turn bold; Qt children inherit their
    // parent's font, so the captions and fields are set back to this plain font.
    const QFont plain = frame->font();
    if (side.geometryBold) geometry->setFont(bold);
    d.*side.geometry = geometry;
    // Cylinders, heads and sectors per track side by side, centred; the total on a line of its own.
    const QRect captionBoxes[] = {
        {8, 22, 66, 16}, {78, 22, 62, 16}, {144, 22, 66, 16}, {8, 70, 120, 16}};
    const QRect valueBoxes[] = {
        {8, 40, 66, 22}, {78, 40, 62, 22}, {144, 40, 66, 22}, {8, 88, 202, 22}};
    const char* const captions[] = {"Cylinders", "Heads", "Sect/Track", "Total Sectors"};
    // One index walks the captions, their boxes, the field names and the member pointers together,
    // so the four arrays must keep the same order.
    for (std::size_t i = 0; i < 4; ++i) {
        makeCaption(geometry, captions[i], captionBoxes[i])->setFont(plain);
        QLineEdit* value =
            makeText(geometry, side.valueNames[i], valueBoxes[i], {}, side.valuesReadOnly);
        value->setFont(plain);
        // Only the first three fields are centred; the total, on its wider line, keeps its default
        // alignment.
        if (i < 3) value->setAlignment(Qt::AlignCenter);
        d.*side.values[i] = value;
    }

    makeCaption(frame, "Disk size:", QRect(10, 190, 60, 20));
    d.*side.size = makeValue(frame, side.sizeName, QRect(72, 189, 154, 22));
}

}  // namespace

DiskCopyPanel buildDiskCopyPanel(QWidget* area) {
    // Value-initialised: every control pointer starts null and both fetched facts start empty
    // until a ">" button fills them.
    DiskCopyPanel d{};
    d.FrameDisk2Disk = makePanelFrame(area, Panel::DiskCopy);
    buildSide(d, kSource);
    buildSide(d, kDestination);
    addPanelBanner(d.FrameDisk2Disk);
    d.Command28 = makeButton(d.FrameDisk2Disk, "Command28", "<< Back ", QRect(306, 305, 86, 27),
                             "Back to the main menu");
    d.Command27 = makeButton(d.FrameDisk2Disk, "Command27", "Next >>", QRect(398, 305, 86, 27),
                             "Proceed to the disk to disk copy dialog");
    // "Next >>" starts disabled; only the pair check after a ">" button can enable it.
    d.Command27->setEnabled(false);
    return d;
}

}  // namespace sectorama::ui
