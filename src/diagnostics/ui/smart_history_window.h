// SPDX-License-Identifier: GPL-3.0-or-later
// The S.M.A.R.T. history window of the drive the diagnostics panel shows: a plot of the counts
// that foretell a failure (and the temperature) over the logged queries, the lines that say which
// count rose at the last query, and a table of every attribute's value and raw value at each
// query. It reads the drive's attribute log, a file of a few kilobytes, and never the drive.
#pragma once

#include <QWidget>
#include <optional>

#include "diagnostics/smart_history.h"

class QLabel;
class QTableWidget;

namespace sectorama::ui {

class HistoryPlot;
class MainHost;

class SmartHistoryWindow final : public QWidget {
    Q_OBJECT

  public:
    // A resizable dialog centred on the owner, not in the taskbar, deleted when closed.
    explicit SmartHistoryWindow(QWidget* owner);

    // The drive's history; nullopt when the drive has no log yet.
    void showHistory(const DriveIdentity& drive, const std::optional<SmartHistory>& history);

    QLabel* const lblRises;
    HistoryPlot* const plotHistory;
    // A row per attribute, headed by its ID and name; a column per query, oldest first, headed by
    // its time; each cell "value / raw".
    QTableWidget* const tblHistory;

  private:
    void showTable(const SmartHistory& history);
};

// Registers the window's slot with the main window.
void registerSmartHistory(MainHost& main);

// Reads the drive's log and shows it in the window, without blocking the main window.
void showSmartHistory(MainHost& main, const DriveIdentity& drive);

}  // namespace sectorama::ui
