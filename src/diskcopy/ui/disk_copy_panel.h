// SPDX-License-Identifier: GPL-3.0-or-later
// The disk copy panel's controls, by their names: the source and destination disks with the
// geometry each shows.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "diskcopy/copy_choice.h"

namespace sectorama::ui {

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

DiskCopyPanel buildDiskCopyPanel(QWidget* area);

}  // namespace sectorama::ui
