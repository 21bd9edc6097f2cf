// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/ui/diag_panel_handlers.h"

#include <string>

#include "diagnostics/smart_texts.h"
#include "diagnostics/ui/nvme_list.h"
#include "diagnostics/ui/smart_history_window.h"
#include "shell/ui/drawn_icons.h"
#include "shell/ui/main_host.h"

namespace sectorama::ui {
namespace {

QString shown(const std::string& text) {
    // The drive's texts keep their zero characters: the length is taken, not the first zero.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QIcon rowIcon(AttributeStatus status) {
    constexpr Picture kRowPictures[] = {Picture::RowOk, Picture::RowChanged, Picture::RowCritical};
    return drawnIcon(kRowPictures[statusPicture(status) - 1]);
}

void showIdentity(DiagPanel& d, const DriveIdentity& identity) {
    d.Text10->setText(shown(identity.model));
    d.Text11->setText(shown(identity.firmware));
    d.Text12->setText(shown(identity.serialNumber));
    d.Text13->setText(QString::number(identity.cylinders));
    d.Text14->setText(QString::number(identity.heads));
    d.Text15->setText(QString::number(identity.sectorsPerTrack));
    d.identity = identity;
    d.cmdHistory->setEnabled(true);
}

// A disk that gives no identity must not show the one of the disk queried before it.
void clearIdentity(DiagPanel& d) {
    for (QLineEdit* field : {d.Text10, d.Text11, d.Text12, d.Text13, d.Text14, d.Text15})
        field->clear();
    forgetDrive(d);
}

// The drive's badge, or none when nothing could be judged, and the line under it.
void showNotification(DiagPanel& d, const SmartStatus& status) {
    const std::optional<Notification> badge = status.badge();
    const std::string_view shownBadge = badge ? badgeOf(*badge).objectName : std::string_view();
    for (QLabel* mark : {d.lblok, d.lblwarn, d.lblbad})
        mark->setVisible(mark->objectName().toStdString() == shownBadge);
    d.lblmessage->setText(shown(std::string(statusMessage(status))));
    d.lblmessage->show();
}

void showRows(DiagPanel& d, const std::vector<AttributeRow>& rows) {
    QList<QTreeWidgetItem*> items;
    for (const AttributeRow& row : rows) {
        QStringList columns;
        for (const std::string& column : attributeColumns(row)) columns << shown(column);
        auto* item = new QTreeWidgetItem(columns);
        item->setIcon(0, rowIcon(row.status));
        item->setToolTip(2, columns[2]);  // a long name may not fit its column
        for (int column = 3; column < columns.size(); ++column)
            item->setTextAlignment(column, Qt::AlignCenter);
        items << item;
    }
    d.listsmart->addTopLevelItems(items);
}

void showCount(QLabel* label, std::optional<uint64_t>& kept, std::optional<uint64_t> count) {
    if (!count) return;
    kept = count;
    label->setText(QString::number(*count));
}

void showEvaluation(DiagPanel& d, const AttributeEvaluation& evaluation) {
    showRows(d, evaluation.rows);
    if (evaluation.temperatureCelsius)
        d.lblRAW->setText(shown(temperatureText(*evaluation.temperatureCelsius)));
    showCount(d.lblRAWreals, d.reallocatedSectors, evaluation.reallocatedSectors);
    showCount(d.lblRAWpends, d.pendingSectors, evaluation.pendingSectors);
}

// What an earlier query read off the drive, which a query without a table of its own must not
// leave standing.
void clearReadings(DiagPanel& d) {
    d.lblRAW->clear();
    for (QLabel* count : {d.lblRAWreals, d.lblRAWpends}) count->clear();
    d.reallocatedSectors.reset();
    d.pendingSectors.reset();
}

// An NVMe drive has no attribute table and no geometry: its health log's fields go in the
// attribute list's place, its composite temperature where an ATA drive's goes.
void showNvme(DiagPanel& d, const SmartStatus& status) {
    const bool nvme = status.query.nvme.has_value();
    d.listsmart->setVisible(!nvme);
    d.listnvme->setVisible(nvme);
    d.listnvme->clear();
    if (!nvme) return;
    for (QLineEdit* field : {d.Text13, d.Text14, d.Text15}) field->clear();
    if (const std::optional<NvmeHealth>& health = status.query.nvme->health) {
        showNvmeFields(d.listnvme, nvmeFields(*health));
        d.lblRAW->setText(shown(nvmeTemperatureText(health->temperatureKelvin)));
    }
}

}  // namespace

void forgetDrive(DiagPanel& panel) {
    panel.identity.reset();
    panel.cmdHistory->setEnabled(false);
}

void showSmartStatus(DiagPanel& panel, const SmartStatus& status) {
    if (status.query.identify.identity) {
        showIdentity(panel, *status.query.identify.identity);
    } else if (status.verdict() == SmartVerdict::NoData) {
        clearIdentity(panel);
    }
    showNotification(panel, status);
    if (status.evaluation) {
        showEvaluation(panel, *status.evaluation);
    } else {
        clearReadings(panel);
    }
    showNvme(panel, status);
    panel.txtsmarttot->setText(QString::number(status.totalSectors));
    panel.Lblsmartsize->setText(shown(status.sizeText));
}

PanelQuery queryPanelDisk(SmartQueries& queries, DiagPanel& panel) {
    panel.listsmart->clear();
    PanelQuery query;
    query.choice = panel.choose();
    query.status = queries.query(panel.phsmart->currentText().toStdString(), smartQueryTime());
    if (query.status && panel.stillChosen(query.choice)) showSmartStatus(panel, *query.status);
    return query;
}

std::optional<SmartStatus> GetIt(SmartQueries& queries, DiagPanel& panel) {
    return queryPanelDisk(queries, panel).status;
}

void wireDiagPanel(MainHost& main, DiagPanel& panel) {
    registerSmartHistory(main);
    QObject::connect(panel.Command31, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &panel] { GetIt(main.smartQueries(), panel); }));
    QObject::connect(panel.cmdHistory, &QAbstractButton::clicked, &main.widget(),
                     main.caught([&main, &panel] {
                         if (panel.identity) showSmartHistory(main, *panel.identity);
                     }));
    QObject::connect(panel.phsmart, &QComboBox::editTextChanged, &main.widget(),
                     [&panel] { panel.choose(); });
}

}  // namespace sectorama::ui
