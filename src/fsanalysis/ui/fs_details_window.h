// SPDX-License-Identifier: GPL-3.0-or-later
// The "File System Details" window: the rows of the last boot-sector decoding in the report list
// `lvInfo`. The rows live in the main window (MainHost::detailRows()); the window shows them.
#pragma once

#include <QWidget>

#include "fsanalysis/fs_details.h"

class QTreeWidget;

namespace sectorama::ui {

class MainHost;

class FSDetails final : public QWidget {
    Q_OBJECT

  public:
    // A fixed dialog with the system's border, centred on the owner, not in the taskbar, deleted
    // when closed. `rows` is the list the decoders write; closing the window empties it, as the
    // window's own list went with it.
    FSDetails(QWidget* owner, DetailRows& rows);

    // Fills lvInfo from the rows, in their order.
    void showRows();

    QTreeWidget* const lvInfo;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    DetailRows& rows_;
};

// Registers the window's slot with the main window.
void registerFsDetails(MainHost& main);

// The details button of a panel: titles the window "File System Details drive " + entry and
// shows it without blocking the main window.
void showFsDetails(MainHost& main, const QString& driveEntry);

// Titles the window as given and shows it, with the rows, without blocking the main window.
void showFsDetailsTitled(MainHost& main, const QString& title);

// After a decoding: an open details window shows the new rows.
void refreshFsDetails(MainHost& main);

}  // namespace sectorama::ui
