// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/program_style.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace sectorama::ui {

void applyProgramStyle(QApplication& app) {
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    if (QStyle* fusion = QStyleFactory::create("Fusion")) app.setStyle(fusion);
    QFont font("MS Sans Serif");
    font.setPointSizeF(8.25);
    app.setFont(font);
    // Frames as the system draws them: an etched line with the caption set into it.
    app.setStyleSheet(
        "QGroupBox { background-color: rgb(211, 211, 211); border: 1px solid rgb(150, 150, 150);"
        " border-radius: 0px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
        " padding: 0px 1px; background-color: rgb(211, 211, 211); }");
}

}  // namespace sectorama::ui
