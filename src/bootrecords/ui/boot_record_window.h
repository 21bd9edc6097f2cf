// SPDX-License-Identifier: GPL-3.0-or-later
// The two boot-record windows, frmMBRBR (a disk's master boot record) and frmBoot (a volume's boot
// sector): one window built from its kind's texts, whose Apply runs the one copy algorithm.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <string>
#include <vector>

#include "bootrecords/boot_record_kinds.h"
#include "shell/ui/tool_window.h"

namespace sectorama::ui {

class MainHost;

class BootRecordWindow final : public ToolWindow {
    Q_OBJECT

  public:
    // disks: the numbers the MBR window lists in PhDisk (ignored for the boot sector window,
    // whose drive list fills itself from the platform).
    BootRecordWindow(MainHost& main, BootRecordKind kind, const std::vector<std::string>& disks);

    // PhDisk (an editable list of disk numbers) or Drive1 (the drive list).
    QComboBox* device = nullptr;
    QLabel* Label2 = nullptr;         // the backup file
    QToolButton* Command1 = nullptr;  // browse
    QRadioButton* Option1 = nullptr;  // create a backup
    QRadioButton* Option2 = nullptr;  // restore
    QPushButton* Command2 = nullptr;  // exit
    QPushButton* Command3 = nullptr;  // apply

  private:
    void browse();
    void apply();

    MainHost& main_;
    const BootRecordKind kind_;
};

// Lets the toolbar load both windows. Loading frmMBRBR lists the disks first; when a disk cannot
// be opened for a reason other than its absence, the fatal message ends the program and no
// window opens.
void registerBootRecordWindows(MainHost& main);

}  // namespace sectorama::ui
