// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostics panel of the main window: the disk choice and the test options, and the two
// pages that show a disk's identity, its notification and its attribute list.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdint>
#include <optional>

#include "diagnostics/smart_records.h"

namespace sectorama::ui {

struct DiagPanel {
    QGroupBox* FrameDiag;
    QGroupBox* Frame20;
    QComboBox* phsmart;
    QPushButton* Command31;  // query the chosen disk
    QGroupBox* Frame14;
    QRadioButton* Option3;  // quick test
    QRadioButton* Option4;  // full test
    QGroupBox* Frame6;
    QCheckBox* Check1;  // read/write
    QComboBox* Combo4;  // block size
    QTabWidget* SSTab1;
    QGroupBox* Frame21;
    QLineEdit* Text10;  // manufacturer
    QLineEdit* Text12;  // serial number
    QLineEdit* Text11;  // firmware
    QLabel* Lblsmartsize;
    QLineEdit* Text13;  // geometry: cylinders, heads, sectors per track
    QLineEdit* Text14;
    QLineEdit* Text15;
    QLineEdit* txtsmarttot;
    QLabel* lblRAW;  // temperature
    QGroupBox* Frame19;
    QLabel* lblok;
    QLabel* lblwarn;
    QLabel* lblbad;
    QLabel* lblmessage;
    QTreeWidget* listsmart;
    QPushButton* cmdHistory;  // the shown drive's attribute history, enabled while one is shown
    QTreeWidget* listnvme;    // an NVMe drive's health log, shown in listsmart's place
    // Never shown: the reallocated and pending sector counts of the last query that had them,
    // as decimal text; the surface test compares them before and after its run.
    QLabel* lblRAWreals;
    QLabel* lblRAWpends;
    QPushButton* Command32;  // back
    QPushButton* Command33;  // next
    // The same counts as numbers.
    std::optional<uint64_t> reallocatedSectors;
    std::optional<uint64_t> pendingSectors;
    // The drive the panel shows, whose attribute history cmdHistory opens.
    std::optional<DriveIdentity> identity;

    // Counts the choices of what the panel shows: a change of phsmart's text, a query started, a
    // reset. While a query waits the window serves clicks, so a query's answer is shown only
    // while the choice it answers is the last one: one answered late never overwrites what was
    // chosen after it.
    uint64_t choices = 0;
    uint64_t choose() { return ++choices; }
    bool stillChosen(uint64_t choice) const { return choice == choices; }
};

// The attribute list's pages, in the tab control's order.
inline constexpr int kDriveInfoPage = 0;
inline constexpr int kAttributePage = 1;

DiagPanel buildDiagPanel(QWidget* area);

}  // namespace sectorama::ui
