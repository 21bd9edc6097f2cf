// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/tool_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QScreen>

#include "shell/ui/skinned_frame.h"

namespace sectorama::ui {

// The size is fixed before the frame is installed and applied, since its elements are placed from
// the window's size, and before centreOn, which uses width and height. WA_DeleteOnClose makes
// every accepted close delete the window.
ToolWindow::ToolWindow(QWidget* owner, const QString& objectName, const QString& title, QSize size)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), owner_(owner) {
    setObjectName(objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size);
    installFrameElements(*this, FrameVariant::Tool, title);
    applyToolFrame(*this);
    connect(frameButton(*this, "imgTitleClose"), &QAbstractButton::clicked, this, &QWidget::close);
    centreOn(*this, owner);
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    // A refusal ignores the event, so the window stays open and is not deleted; closing then does
    // not run.
    if (!canClose()) {
        event->ignore();
        return;
    }
    closing();
    event->accept();
}

// An owner that is not visible counts as none; with no screen, or an invalid area, the window
// stays where it is.
void centreOn(QWidget& window, const QWidget* owner) {
    QRect area;
    if (owner != nullptr && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (const QScreen* screen = window.screen()) {
        area = screen->availableGeometry();
    }
    if (!area.isValid()) return;
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace sectorama::ui
