// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/about_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "shell/ui/tool_window.h"

namespace sectorama::ui {

// Fills the text from the SECTORAMA_VERSION_MAJOR, _MINOR and _PATCH values, so major 2, minor 1
// and patch 0 give "Program Build 2.1.0".
QString programBuildText() {
    return QStringLiteral("Program Build %1.%2.%3")
        .arg(SECTORAMA_VERSION_MAJOR)
        .arg(SECTORAMA_VERSION_MINOR)
        .arg(SECTORAMA_VERSION_PATCH);
}

AboutWindow::AboutWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName("About");
    setWindowTitle("About");
    // Closing the window deletes it, so a caller must not keep the pointer once the window is
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(433, 201);
    auto* line = new QLabel(programBuildText(), this);
    line->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line);
    // Called after setFixedSize, so the window is placed using its final 433 x 201 size.
    centreOn(*this, owner);
}

}  // namespace sectorama::ui
