// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: a small fixed tool window with the program's build number.
#pragma once

#include <QString>
#include <QWidget>

namespace sectorama::ui {

// "Program Build " + major.minor.revision of the program's version.
QString programBuildText();

class AboutWindow final : public QWidget {
    Q_OBJECT

  public:
    // Centred on the owner, not in the taskbar, deleted when closed.
    explicit AboutWindow(QWidget* owner);
};

}  // namespace sectorama::ui
