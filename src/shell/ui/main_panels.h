// The controls of the home, create, restore and disk copy panels, by their names (the mount and
// diagnostics panels have headers of their own). Each panel is built by its own function into the
// panel area; later handlers reach the controls through these members.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "diagnostics/ui/diag_panel.h"
#include "diskcopy/copy_choice.h"
#include "fsanalysis/cluster_analysis.h"
#include "imaging/restore_choice.h"
#include "platform/platform.h"

namespace sectorama::ui {

class BannerLabel;
class DriveListBox;

inline constexpr QSize kPanelSize(492, 343);

struct HomePanel {
    QGroupBox* frameSelect;
    QFrame* Picture3;          // white ground of the task list
    QListWidget* dispatchlst;  // the task list, icon mode
    BannerLabel* banner;
    QLabel* Image2;  // S.M.A.R.T. compliance logo
};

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

struct DiskCopyPanel {
    QGroupBox* FrameDisk2Disk;
    QGroupBox* Frame16;  // source
    QComboBox* Phsource;
    QPushButton* Command25;
    QGroupBox* Frame15;
    QLineEdit* txtscyl;
    QLineEdit* txtshead;
    QLineEdit* txtssect;
    QLineEdit* txtstot;
    QLabel* Label47;
    QGroupBox* Frame17;  // destination
    QComboBox* Phdestination;
    QPushButton* Command26;
    QGroupBox* Frame18;
    QLineEdit* txtdcyl;
    QLineEdit* txtdhead;
    QLineEdit* txtdsect;
    QLineEdit* txtdtot;
    QLabel* Label48;
    QPushButton* Command28;  // back
    QPushButton* Command27;  // next
    // What the ">" buttons fetched last, with the disks they resolved.
    std::optional<DiskFacts> sourceFacts;
    std::optional<DiskFacts> destinationFacts;
};

HomePanel buildHomePanel(QWidget* area);
// The drive lists fill themselves from the platform, as the system's drive lists do.
CreatePanel buildCreatePanel(QWidget* area, Platform& platform);
RestorePanel buildRestorePanel(QWidget* area, Platform& platform);
DiskCopyPanel buildDiskCopyPanel(QWidget* area);

}  // namespace sectorama::ui
