// SPDX-License-Identifier: GPL-3.0-or-later
// The mount panel of the main window: the image to attach with the letter and device number for
// it, and the letter to detach. Built into the panel area; the handlers reach the controls through
// these members.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "mount/mount_image.h"

namespace sectorama::ui {

struct MountPanel {
    QGroupBox* FrameMap;
    QGroupBox* Frame9;
    QLabel* Label23;        // image file
    QToolButton* Command9;  // browse
    QLabel* lblFSImage;
    QToolButton* Command13;  // details
    QComboBox* Combo1;       // drive letter to assign
    QComboBox* Combo3;       // device number
    QCheckBox* Check2;
    QCheckBox* chkReadWrite;  // mount read/write; unchecked, the image is only read
    QPushButton* Command10;   // mount
    QGroupBox* Frame10;
    QComboBox* Combo2;       // drive letter to detach
    QPushButton* Command11;  // unmount
    QPushButton* Command12;  // back
    // The image chosen last, which Label23, lblFSImage and the two buttons show.
    MountImageModel image;
};

MountPanel buildMountPanel(QWidget* area);

// The entries the main window's load gives the lists: the letters "c:" to "z:" and the device
// numbers "0" to "9"; the texts they show stay as they are.
void fillMountLists(MountPanel& panel);

// The panel's reset: the image's path and file system are forgotten and read/write is unchecked;
// its size, the buttons and the lists stay.
void clearMountPanel(MountPanel& panel);

}  // namespace sectorama::ui
