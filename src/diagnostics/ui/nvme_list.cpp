// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/ui/nvme_list.h"

#include <QHeaderView>

#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {

namespace {

QString shown(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The list sits at a fixed position on the page and starts hidden, so the page keeps showing
// whatever else occupies that place until the list is shown.
QTreeWidget* buildNvmeList(QWidget* page) {
    auto* list = placed<QTreeWidget>(page, "listnvme", QRect(4, 4, 462, 168));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels({"Field", "Value"});
    list->header()->setStretchLastSection(true);
    list->header()->setSectionsMovable(false);
    // The longest names beside a 39-digit counter.
    list->setColumnWidth(0, 290);
    list->hide();
    return list;
}

// The old rows are removed first, and the new ones are added in one batch in the order the fields
// arrive.
void showNvmeFields(QTreeWidget* list, const std::vector<NvmeField>& fields) {
    list->clear();
    QList<QTreeWidgetItem*> items;
    for (const NvmeField& field : fields) {
        auto* item = new QTreeWidgetItem(QStringList{shown(field.name), shown(field.text)});
        // The name is also set as a tooltip, so a name cut off by the 290-px column can still be
        // read in full.
        item->setToolTip(0, shown(field.name));
        // The values are right-aligned so their digits line up.
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    list->addTopLevelItems(items);
}

}  // namespace sectorama::ui
