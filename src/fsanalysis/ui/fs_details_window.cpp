// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/ui/fs_details_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/ui/main_host.h"
#include "shell/ui/tool_window.h"

namespace sectorama::ui {
namespace {

constexpr QSize kDetailsSize(400, 400);

}  // namespace

// rows_ refers to the main window's list and is never copied. lvInfo is parented to this widget,
// so Qt deletes it with the window.
FSDetails::FSDetails(QWidget* owner, DetailRows& rows)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      lvInfo(new QTreeWidget(this)),
      rows_(rows) {
    setObjectName("FSDetails");
    setWindowTitle("File System Details");
    // With WA_DeleteOnClose the object is gone after a close. A later showFsDetailsTitled obtains
    // its window again through main.windows().load.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kDetailsSize);
    lvInfo->setObjectName("lvInfo");
    lvInfo->setColumnCount(2);
    lvInfo->setHeaderLabels({"BPB field", "Value"});
    lvInfo->setRootIsDecorated(false);
    lvInfo->setSortingEnabled(false);
    lvInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvInfo->header()->setSectionsMovable(false);
    lvInfo->setColumnWidth(0, 210);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvInfo);
    centreOn(*this, owner);
}

void FSDetails::showRows() {
    // The list is cleared and then rebuilt in one addTopLevelItems call. The rows therefore appear
    // in the order they have in rows_, because sorting is off.
    lvInfo->clear();
    QList<QTreeWidgetItem*> items;
    for (const DetailRow& row : rows_) {
        items << new QTreeWidgetItem(
            QStringList{QString::fromStdString(row.caption), QString::fromStdString(row.value)});
    }
    lvInfo->addTopLevelItems(items);
}

void FSDetails::closeEvent(QCloseEvent* event) {
    // Closing empties the shared rows. Reopening the window before another decoding shows an empty
    // list.
    rows_.clear();
    event->accept();
}

void registerFsDetails(MainHost& main) {
    // The factory gives each window the main widget as its owner and the main window's rows as its
    // list.
    main.windows().setFactory(WindowSlot::FSDetails,
                              [&main] { return new FSDetails(&main.widget(), main.detailRows()); });
}

void showFsDetails(MainHost& main, const QString& driveEntry) {
    showFsDetailsTitled(main, "File System Details drive " + driveEntry);
}

void showFsDetailsTitled(MainHost& main, const QString& title) {
    // qobject_cast yields nullptr when the slot gives no FSDetails; then no title is set and
    // nothing is shown.
    auto* details = qobject_cast<FSDetails*>(main.windows().load(WindowSlot::FSDetails));
    if (details == nullptr) return;
    details->setWindowTitle(title);
    // The rows are filled before the window is shown, so it never appears with stale contents.
    details->showRows();
    main.showWindow(WindowSlot::FSDetails);
}

void refreshFsDetails(MainHost& main) {
    // Only a window the slot already holds is refilled; when there is none, the call does nothing.
    if (auto* details = qobject_cast<FSDetails*>(main.windows().window(WindowSlot::FSDetails))) {
        details->showRows();
    }
}

}  // namespace sectorama::ui
