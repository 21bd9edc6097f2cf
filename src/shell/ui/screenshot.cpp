// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <iostream>

#include "shell/panel_catalog.h"
#include "shell/ui/drive_list_box.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {
namespace {

constexpr int kSettleMs = 700;  // lets the windows map and paint under the X server

// Chooses the drive on the create panel as a user would: a change of the list, or the refresh
// button when the drive is current already.
bool chooseDrive(frmMain& main, const QString& drive) {
    // With no drive given, the list's current entry is used; otherwise the first entry that starts
    // with the drive, ignoring case, so "d:" matches "D:" entries. No match, or an empty current
    // entry, gives false.
    DriveListBox* list = main.createPanel.drvDrive;
    int index = list->currentIndex();
    if (!drive.isEmpty()) {
        index = -1;
        for (int i = 0; i < list->count() && index < 0; ++i) {
            if (list->itemText(i).startsWith(drive, Qt::CaseInsensitive)) index = i;
        }
    }
    if (index < 0) return false;
    // Choosing the current index again would not signal a change, so the refresh button is clicked
    // to make the panel analyse the drive.
    if (index == list->currentIndex()) {
        main.createPanel.Command15->click();
    } else {
        list->setCurrentIndex(index);
    }
    return true;
}

// A task list item, clicked as the user would.
bool clickTask(frmMain& main, const QString& text) {
    const QList<QListWidgetItem*> found =
        main.homePanel.dispatchlst->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    // The signal is emitted as a mouse click would emit it, so the list's own handler runs.
    emit main.homePanel.dispatchlst->itemClicked(found.first());
    return true;
}

bool showNamed(frmMain& main, const QString& name, const QString& drive) {
    // The checks go in a fixed order: diagnostics with a drive, task list text, the create panel
    // and details, catalogue panels, then window slots; false when none applies.
    const bool history = name == QLatin1String("frmSmartHistory");
    // Without a drive, these two names fall through to the later checks.
    if ((history || name == QLatin1String("FrameDiag")) && !drive.isEmpty()) {
        main.showPanel(Panel::Diagnostics);
        main.diagPanel.phsmart->setEditText(drive);
        main.diagPanel.Command31->click();
        if (!history) return true;
        main.diagPanel.SSTab1->setCurrentIndex(kAttributePage);
        main.diagPanel.cmdHistory->click();
        // Success only when the history window exists after the click.
        return main.windows().window(WindowSlot::frmSmartHistory) != nullptr;
    }
    if (clickTask(main, name)) return true;
    const bool details = name == QLatin1String("FSDetails");
    if (details || name == QLatin1String("FrameCreate")) {
        main.showPanel(Panel::Create);
        if (!chooseDrive(main, drive)) return false;
        if (details) main.createPanel.Command1->click();
        return true;
    }
    for (const PanelInfo& info : kPanelCatalog) {
        if (name == QLatin1String(info.frameName)) {
            main.showPanel(info.panel);
            return true;
        }
    }
    const std::optional<WindowSlot> slot = slotNamed(name);
    return slot && main.showWindow(*slot) != nullptr;
}

QRect programArea() {
    QRect area;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        // The union of the outer frames of visible top-level windows, title bars included; it is
        // empty when none is visible.
        if (window->isVisible()) area |= window->frameGeometry();
    }
    return area;
}

void writePicture(const QString& file) {
    const QRect area = programArea();
    QScreen* screen = QGuiApplication::primaryScreen();
    // Grabs the whole screen within the area; without a primary screen the null picture takes the
    // failure path with exit code 1.
    const QPixmap picture =
        screen ? screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()) : QPixmap();
    if (picture.isNull() || !picture.save(file, "PNG")) {
        std::cerr << "sectorama: cannot write the screenshot " << file.toStdString() << "\n";
        QCoreApplication::exit(1);
        return;
    }
    QCoreApplication::exit(0);
}

}  // namespace

void scheduleScreenshot(frmMain& main, const QString& file, const QString& showName,
                        const QString& drive) {
    // Waits for the event loop to start; exit code 2 when nothing can be shown, 1 when no picture
    // is written, 0 when it is. main must live until the loop ends.
    QTimer::singleShot(0, &main, [&main, file, showName, drive] {
        if (!showName.isEmpty() && !showNamed(main, showName, drive)) {
            std::cerr << "sectorama: nothing named " << showName.toStdString() << " can be shown\n";
            QCoreApplication::exit(2);
            return;
        }
        QTimer::singleShot(kSettleMs, &main, [file] { writePicture(file); });
    });
}

}  // namespace sectorama::ui
