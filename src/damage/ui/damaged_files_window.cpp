// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ui/damaged_files_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <span>

#include "platform/platform.h"
#include "shell/file_dialogs.h"
#include "shell/ui/main_host.h"
#include "shell/ui/tool_window.h"
#include "views/messages.h"

namespace sectorama::ui {
namespace {

constexpr QSize kWindowSize(760, 460);

// Sorts by the number it holds, not by its text.
class NumberItem final : public QTableWidgetItem {
  public:
    explicit NumberItem(int64_t value) : QTableWidgetItem(QString::number(value)) {
        setData(Qt::UserRole, QVariant::fromValue<qlonglong>(value));
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole).toLongLong() < other.data(Qt::UserRole).toLongLong();
    }
};

QTableWidgetItem* textItem(const std::string& text) {
    return new QTableWidgetItem(QString::fromStdString(text));
}

}  // namespace

std::string damagedFilesLine(const std::vector<VolumeDamage>& volumes) {
    return "Damaged files: " + std::to_string(damagedEntryCount(volumes));
}

void showDamagedFiles(MainHost& main, QWidget* owner, const std::vector<VolumeDamage>& volumes) {
    if (volumes.empty()) return;
    auto* window = new DamagedFilesWindow(owner, main.platform(), main.messages(),
                                          main.fileDialogs(), volumes);
    window->show();
}

DamagedFilesWindow::DamagedFilesWindow(QWidget* owner, Platform& platform, Messages& messages,
                                       FileDialogs& dialogs, std::vector<VolumeDamage> volumes)
    : QWidget(owner, Qt::Window),
      lblSummary(new QLabel(this)),
      tblDamaged(new QTableWidget(this)),
      lstRemarks(new QListWidget(this)),
      cmdSave(new QPushButton("Save...", this)),
      platform_(platform),
      messages_(messages),
      dialogs_(dialogs),
      volumes_(std::move(volumes)) {
    setObjectName("frmDamaged");
    setWindowTitle("Damaged files");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kWindowSize);
    lblSummary->setObjectName("lblSummary");
    tblDamaged->setObjectName("tblDamaged");
    lstRemarks->setObjectName("lstRemarks");
    cmdSave->setObjectName("cmdSave");
    lblSummary->setText(QString::fromStdString(damagedFilesLine(volumes_)));

    const std::vector<DamageRow> rows = damageRows(volumes_);
    tblDamaged->setColumnCount(5);
    tblDamaged->setHorizontalHeaderLabels(
        {"Volume", "Path", "Unreadable bytes", "Damaged", "Offsets"});
    tblDamaged->setRowCount(static_cast<int>(rows.size()));
    tblDamaged->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblDamaged->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblDamaged->verticalHeader()->setVisible(false);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const DamageRow& row = rows[static_cast<std::size_t>(r)];
        tblDamaged->setItem(r, 0, textItem(row.volume));
        tblDamaged->setItem(r, 1, textItem(row.path));
        tblDamaged->setItem(r, 2, new NumberItem(row.unreadableBytes));
        tblDamaged->setItem(r, 3, textItem(row.damaged));
        tblDamaged->setItem(r, 4, textItem(row.offsets));
    }
    tblDamaged->setSortingEnabled(true);
    tblDamaged->horizontalHeader()->setStretchLastSection(true);
    tblDamaged->setColumnWidth(1, 300);
    for (const std::string& line : damageRemarks(volumes_)) {
        lstRemarks->addItem(QString::fromStdString(line));
    }
    lstRemarks->setVisible(lstRemarks->count() > 0);
    lstRemarks->setMaximumHeight(110);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblSummary, 1);
    buttons->addWidget(cmdSave);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(tblDamaged, 1);
    layout->addWidget(lstRemarks);
    connect(cmdSave, &QPushButton::clicked, this, &DamagedFilesWindow::save);
    centreOn(*this, owner);
}

void DamagedFilesWindow::save() {
    const std::string path = dialogs_.openFile(
        {"Save the list of damaged files", "Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv", 1});
    if (path.empty()) return;
    const bool csv = QString::fromStdString(path).endsWith(".csv", Qt::CaseInsensitive);
    const std::string text = csv ? damageListingCsv(volumes_) : damageListingText(volumes_);
    OpenResult file = platform_.createUserFile(path);
    if (!file.ok()) {
        messages_.show("Could not create " + path + ": " + platform_.errorText(file.error.code),
                       MsgIcon::Error);
        return;
    }
    const std::span<const uint8_t> listing(reinterpret_cast<const uint8_t*>(text.data()),
                                           text.size());
    const bool written = file.handle->write(listing) == listing.size() && file.handle->flush();
    file.handle->close();
    if (!written) messages_.show("Could not write all of " + path + ".", MsgIcon::Error);
}

}  // namespace sectorama::ui
