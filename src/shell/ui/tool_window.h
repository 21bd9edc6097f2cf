// SPDX-License-Identifier: GPL-3.0-or-later
// Base of the skinned windows that live beside the main window (operation windows, boot record
// windows): the tool variant of the drawn frame, centred on its owner, not in the taskbar.
// Closing it in any way runs its close handling, and a closed window is deleted.
#pragma once

#include <QString>
#include <QWidget>

namespace sectorama::ui {

class ToolWindow : public QWidget {
    Q_OBJECT

  public:
    // objectName: the window's name ("CreateImage"); title: the drawn title text, which also
    // becomes the caption; size: the window's outer size in pixels.
    ToolWindow(QWidget* owner, const QString& objectName, const QString& title, QSize size);

    QWidget* owner() const { return owner_; }

  protected:
    // Whether the window may close now; a window that says no stays open.
    virtual bool canClose() { return true; }
    // The window's own close handling, run once when it does close, however that came about.
    virtual void closing() {}

    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* owner_;
};

// Moves a window so that its centre lies on the owner's centre (on the screen's when there is
// no visible owner).
void centreOn(QWidget& window, const QWidget* owner);

}  // namespace sectorama::ui
