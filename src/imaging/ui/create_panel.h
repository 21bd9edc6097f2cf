// SPDX-License-Identifier: GPL-3.0-or-later
// The create panel's controls, by their names: the volume to image with its cluster map and
// remarks, the complete or truncated choice and the image file.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "fsanalysis/cluster_analysis.h"
#include "platform/platform.h"

namespace sectorama::ui {

class DriveListBox;

struct CreatePanel {
    QGroupBox* FrameCreate;
    DriveListBox* drvDrive;
    QToolButton* Command15;  // refresh the cluster map
    QToolButton* Command14;  // check the drive for errors
    QLabel* FSlbl;
    QToolButton* Command1;  // file system details
    QGroupBox* fraInfo;
    QLabel* picImage;  // cluster map
    QLabel* picFree;
    QLabel* picUsed;
    QGroupBox* Frame3;
    QPlainTextEdit* Text9;  // remarks
    QToolButton* Command3;  // run defrag
    QGroupBox* Frame4;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QLabel* lblCompl;
    QLabel* lblCutt;
    QGroupBox* Frame5;
    QLabel* Label11;        // destination image file
    QToolButton* Command2;  // browse
    QPushButton* Command8;  // back
    QPushButton* Command7;  // next
    // What the analyses of the chosen drives found; the handlers show it in the controls.
    VolumeAnalysis analysis;
};

// The drive list fills itself from the platform, as the system's drive lists do.
CreatePanel buildCreatePanel(QWidget* area, Platform& platform);

}  // namespace sectorama::ui
