// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/qt_file_dialogs.h"

#include <QFileDialog>
#include <algorithm>

#include "shell/file_filter.h"

namespace sectorama::ui {

std::string QtFileDialogs::openFile(const OpenFileRequest& request) {
    QFileDialog dialog(parent_.data(), QString::fromStdString(request.title));
    dialog.setObjectName("CommonDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist yet may be typed, as for a new image file.
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const std::string& filter : qtNameFilters(request.filter))
        filters << QString::fromStdString(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index = std::clamp(request.filterIndex, 1, int(filters.size())) - 1;
        dialog.selectNameFilter(filters[index]);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst().toStdString();
}

}  // namespace sectorama::ui
