// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/ui/smart_history_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "diagnostics/ui/history_plot.h"
#include "shell/ui/main_host.h"
#include "shell/ui/tool_window.h"

namespace sectorama::ui {
namespace {

// The window's starting size; the constructor applies it before centring on the owner.
constexpr QSize kHistorySize(820, 640);

QString shown(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The drive's text without the blanks and zero characters it is padded with.
QString driveText(const std::string& text) {
    QString out = shown(text);
    out.replace(QChar(0), QChar(' '));
    return out.simplified();
}

// Leaving out ItemIsEditable makes each cell read-only, in addition to the table's NoEditTriggers.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

// Qt::Dialog with the owner as parent makes this a separate top-level window. WA_DeleteOnClose
// means closing it frees the window, so the slot's factory must build a new one for the next
// showing.
SmartHistoryWindow::SmartHistoryWindow(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowMaximizeButtonHint),
      lblRises(new QLabel(this)),
      plotHistory(new HistoryPlot(this)),
      tblHistory(new QTableWidget(this)) {
    setObjectName("frmSmartHistory");
    setWindowTitle("S.M.A.R.T. history");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kHistorySize);
    lblRises->setObjectName("lblRises");
    lblRises->setWordWrap(true);
    QFont bold = lblRises->font();
    bold.setBold(true);
    lblRises->setFont(bold);
    tblHistory->setObjectName("tblHistory");
    tblHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The attributes stay in view while the queries scroll past.
    tblHistory->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tblHistory->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tblHistory->setWordWrap(false);
    auto* legend = new QLabel("Each query's column holds the attribute's value / raw value.", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblRises);
    // Stretch factors 3 and 2 give the plot three fifths of the spare height and the table two
    // fifths.
    layout->addWidget(plotHistory, 3);
    layout->addWidget(legend);
    layout->addWidget(tblHistory, 2);
    // Called after resize() so the centring uses the window's final size.
    centreOn(*this, owner);
}

void SmartHistoryWindow::showHistory(const DriveIdentity& drive,
                                     const std::optional<SmartHistory>& history) {
    setWindowTitle("S.M.A.R.T. history of " + driveText(drive.model) + " " +
                   driveText(drive.serialNumber));
    // Without any logged query, the plot and table are emptied, so nothing from an earlier call
    // stays on screen.
    if (!history || history->queries.empty()) {
        lblRises->setText(
            "No attribute history of this drive yet: each S.M.A.R.T. query adds "
            "to it.");
        plotHistory->setSeries({}, {});
        tblHistory->clear();
        tblHistory->setRowCount(0);
        tblHistory->setColumnCount(0);
        return;
    }
    const std::vector<std::string> rises = riseLines(*history);
    QStringList lines;
    for (const std::string& line : rises) lines << shown(line);
    // Each rise gets a line of its own in the bold label.
    lblRises->setText(lines.isEmpty() ? "No failure count rose at the last query."
                                      : lines.join('\n'));
    plotHistory->setSeries(history->queries, predictingSeries(*history));
    showTable(*history);
}

void SmartHistoryWindow::showTable(const SmartHistory& history) {
    tblHistory->clear();
    tblHistory->setColumnCount(static_cast<int>(history.queries.size()));
    tblHistory->setRowCount(static_cast<int>(history.series.size()));
    QStringList titles;
    for (const std::chrono::sys_seconds time : history.queries) {
        const std::string text = logTimeText(time);
        // Each header has two lines: the first ten characters of the time text, then everything
        // from the twelfth character on. The character between them is dropped.
        titles << shown(text.substr(0, 10)) + "\n" + shown(text.substr(11));
    }
    tblHistory->setHorizontalHeaderLabels(titles);
    QStringList attributes;
    // The same gold as the plot's rings, lightened so the cell text stays readable.
    const QColor rose = HistoryPlot::riseColour().lighter(150);
    for (int row = 0; row < tblHistory->rowCount(); ++row) {
        const HistorySeries& s = history.series[static_cast<std::size_t>(row)];
        attributes << shown(s.key) + "  " + shown(s.label);
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            const HistoryPoint& p = s.points[k];
            // A point without a normalised value shows "-" before the raw value.
            const QString value = p.value ? QString::number(*p.value) : QString("-");
            QTableWidgetItem* item = cell(value + " / " + QString::number(p.raw));
            if (rosePoint(s, k)) item->setBackground(rose);
            // Each cell goes in the column of its point's query. A query at which a series has no
            // point leaves that cell empty.
            tblHistory->setItem(row, static_cast<int>(p.query), item);
        }
    }
    tblHistory->setVerticalHeaderLabels(attributes);
    tblHistory->resizeColumnsToContents();
    // The latest queries are what the user comes for.
    tblHistory->scrollTo(tblHistory->model()->index(0, tblHistory->columnCount() - 1));
}

// The factory captures `main` by reference, so the main host must outlive every later load of this
// slot.
void registerSmartHistory(MainHost& main) {
    main.windows().setFactory(WindowSlot::frmSmartHistory,
                              [&main] { return new SmartHistoryWindow(&main.widget()); });
}

// If the slot yields nothing, or something other than this window, nothing happens. Otherwise the
// log is read and shown before the window is raised.
void showSmartHistory(MainHost& main, const DriveIdentity& drive) {
    auto* window =
        qobject_cast<SmartHistoryWindow*>(main.windows().load(WindowSlot::frmSmartHistory));
    if (window == nullptr) return;
    Platform& platform = main.platform();
    window->showHistory(drive, readSmartHistory(platform, platform.smartLogFolder(), drive));
    main.showWindow(WindowSlot::frmSmartHistory);
}

}  // namespace sectorama::ui
