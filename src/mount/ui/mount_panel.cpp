// SPDX-License-Identifier: GPL-3.0-or-later
#include "mount/ui/mount_panel.h"

#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {

MountPanel buildMountPanel(QWidget* area) {
    // Each pointer member is set below. The image model keeps its defaults, so Mount and details
    // begin disabled.
    MountPanel m{};
    m.FrameMap = makePanelFrame(area, Panel::Mount);
    QGroupBox* f = m.FrameMap;

    // Positions are fixed in pixels inside the frame. The unmount frame starts at 192, just below
    // this one's 20 + 166 = 186.
    m.Frame9 = makeFrame(f, "Frame9", " Mount an image file ", QRect(8, 20, 476, 166));
    makeCaption(m.Frame9, "Select an image file", QRect(12, 20, 200, 18));
    m.Label23 = makeValue(m.Frame9, "Label23", QRect(12, 40, 420, 22),
                          "Select the image file which should be assigned a drive letter");
    m.Command9 = makePictureButton(m.Frame9, "Command9", Picture::Browse, {440, 39},
                                   "Click to browse for the image file");
    makeCaption(m.Frame9, "File System", QRect(12, 72, 100, 18));
    m.lblFSImage = makeValue(m.Frame9, "lblFSImage", QRect(12, 92, 90, 22),
                             "File system of the partittion contained in the image file");
    m.Command13 =
        makePictureButton(m.Frame9, "Command13", Picture::Details, {108, 91},
                          "File system details for the drive contained in the image file");
    // Stays off until showImage enables it from the model's detailsEnabled after an image is
    // chosen.
    m.Command13->setEnabled(false);
    makeCaption(m.Frame9, "Select a drive letter", QRect(170, 72, 120, 18));
    m.Combo1 = makeComboList(m.Frame9, "Combo1", QRect(170, 92, 64, 22),
                             "Select a drive letter that should be assigned to the image file");
    // Matches MountChoices' default letter. mount reads the current text, so a letter typed here
    // is used as typed.
    m.Combo1->setEditText("x:");
    makeCaption(m.Frame9, "Device number", QRect(300, 72, 100, 18));
    m.Combo3 = makeComboList(m.Frame9, "Combo3", QRect(300, 92, 64, 22));
    // Device number "0" is also MountChoices' default; the text is passed to the tool unchanged.
    m.Combo3->setEditText("0");
    m.Check2 = placed<QCheckBox>(m.Frame9, "Check2", QRect(12, 118, 260, 20),
                                 "Select to run Explorer after mounting the image file");
    m.Check2->setText("View image contents after mounting");
    // Starts checked, so the explorer opens after a mount unless the user unchecks it.
    m.Check2->setChecked(true);
    m.chkReadWrite = placed<QCheckBox>(
        m.Frame9, "chkReadWrite", QRect(12, 140, 320, 20),
        "Select to let what is written to the drive letter change the image file; otherwise the "
        "image is mounted read-only");
    m.chkReadWrite->setText("Mount read/write (writes change the image file)");
    m.Command10 = makeButton(m.Frame9, "Command10", "&Mount", QRect(378, 126, 86, 27),
                             "Click to assign selected drive letter to the selected image file");
    // Enabled only through showImage, from mountEnabled, once an image with a known file system
    // was opened.
    m.Command10->setEnabled(false);

    m.Frame10 = makeFrame(f, "Frame10", " Unmount image files ", QRect(8, 192, 476, 76));
    makeCaption(m.Frame10, "Select a drive letter", QRect(12, 20, 120, 18));
    m.Combo2 = makeComboList(m.Frame10, "Combo2", QRect(12, 40, 64, 22),
                             "Select the drive letter to be removed");
    // The detach letter is independent of Combo1; Unmount sends whatever text this list shows.
    m.Combo2->setEditText("x:");
    m.Command11 = makeButton(
        m.Frame10, "Command11", "&Unmount", QRect(378, 37, 86, 27),
        "Click to unmount the image file that was attached to the selected drive letter");

    addPanelBanner(f);
    m.Command12 = makeButton(f, "Command12", "<< Back", QRect(398, 305, 86, 27),
                             "Click to return to the main menu");
    return m;
}

void fillMountLists(MountPanel& panel) {
    // Gives 24 letters, "c:" to "z:", to both letter lists.
    for (char letter = 'c'; letter <= 'z'; ++letter) {
        const QString drive = QString(QChar(letter)) + ':';
        appendKeepingText(*panel.Combo1, drive);
        appendKeepingText(*panel.Combo2, drive);
    }
    // Ten device numbers, "0" to "9"; the typed "0" set when the panel was built stays shown.
    for (int number = 0; number <= 9; ++number)
        appendKeepingText(*panel.Combo3, QString::number(number));
}

void clearMountPanel(MountPanel& panel) {
    panel.Label23->clear();
    panel.lblFSImage->clear();
    // Only the path and file system are reset; sizeMiB, mountEnabled and detailsEnabled keep their
    // last values.
    panel.image.imagePath.clear();
    panel.image.fileSystem.clear();
    // Writing to an image is chosen afresh each time, never left over from an earlier visit.
    panel.chkReadWrite->setChecked(false);
}

}  // namespace sectorama::ui
