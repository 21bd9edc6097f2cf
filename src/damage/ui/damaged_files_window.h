// SPDX-License-Identifier: GPL-3.0-or-later
// The "Damaged files" window `frmDamaged`: after a run that found unreadable sectors on a FAT or
// NTFS volume, the files and folders on them (`tblDamaged`: volume, path, unreadable bytes, what
// is damaged, where), sortable by any column; the lines on structures and free space
// (`lstRemarks`); `cmdSave` saves the listing as text or CSV.
#pragma once

#include <QWidget>
#include <vector>

#include "damage/damage_listing.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace sectorama {
class FileDialogs;
class Messages;
class Platform;
}  // namespace sectorama

namespace sectorama::ui {

class DamagedFilesWindow final : public QWidget {
    Q_OBJECT

  public:
    // A window of its own beside `owner`, deleted when closed.
    DamagedFilesWindow(QWidget* owner, Platform& platform, Messages& messages, FileDialogs& dialogs,
                       std::vector<VolumeDamage> volumes);

    QLabel* const lblSummary;
    QTableWidget* const tblDamaged;
    QListWidget* const lstRemarks;
    QPushButton* const cmdSave;

    // Asks for a file and writes the listing there: CSV when its name ends in .csv, else text.
    // A file that exists is not replaced.
    void save();

  private:
    Platform& platform_;
    Messages& messages_;
    FileDialogs& dialogs_;
    std::vector<VolumeDamage> volumes_;
};

class MainHost;

// After a run: the window for the files its unreadable sectors damaged, beside `owner`; nothing
// when there are none.
void showDamagedFiles(MainHost& main, QWidget* owner, const std::vector<VolumeDamage>& volumes);

// The caption of the summary label and of the run log's line: "Damaged files: N".
std::string damagedFilesLine(const std::vector<VolumeDamage>& volumes);

}  // namespace sectorama::ui
