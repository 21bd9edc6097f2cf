// SPDX-License-Identifier: GPL-3.0-or-later
// The restore panel's controls, by their names: the destination volume with its file system, and
// the image file with the file system it holds.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "imaging/restore_choice.h"
#include "platform/platform.h"

namespace sectorama::ui {

class DriveListBox;

struct RestorePanel {
    QGroupBox* FrameRestore;
    QGroupBox* Frame13;
    DriveListBox* drvDrive2;
    QLabel* lblbewaar;
    QLineEdit* txtbewaar;
    QGroupBox* Frame12;
    QLabel* Label29;         // image file
    QToolButton* Command22;  // browse
    QLabel* fslblrest;
    QLabel* FSSizeImg;
    QPushButton* Command23;  // back
    QPushButton* Command24;  // next
    // The destination and the image chosen, which the controls show.
    RestoreChoice choice;
};

// The drive list fills itself from the platform, as the system's drive lists do.
RestorePanel buildRestorePanel(QWidget* area, Platform& platform);

}  // namespace sectorama::ui
