// Watches an operation window while its run waits for a read that hangs on a failing sector: once
// the read waits, the probe asks the progress bar to repaint; once it has repainted, the probe
// clicks Abort, notes whether the window took it, and lets the read go. A window whose thread
// waits for the read itself never gets that far (the medium's gate then opens at its deadline).
#pragma once

#include <QAbstractButton>
#include <QEvent>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "shell/ui/operation_window.h"
#include "shell/ui/window_controls.h"
#include "support/sector_device.h"

namespace sectorama::test {

class StuckReadProbe final : public QObject {
  public:
    StuckReadProbe(ui::OperationWindow* window, SectorMedium& medium)
        : window_(window), bar_(control<QProgressBar>(window, "ProgressBar1")), medium_(medium) {
        bar_->installEventFilter(this);
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    }

    void start() { timer_.start(); }
    // The read was seen waiting while the window's events ran.
    bool sawTheReadWait() const { return paintsWhenStuck_ >= 0; }
    // The bar repainted and Abort was taken while the read waited.
    bool abortTaken() const { return abortTaken_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints_;
        return QObject::eventFilter(watched, event);
    }

  private:
    void poll() {
        if (!medium_.stuck()) return;
        if (paintsWhenStuck_ < 0) {
            paintsWhenStuck_ = paints_;
            bar_->update();
            return;
        }
        if (paints_ == paintsWhenStuck_) return;
        QTest::mouseClick(control<QAbstractButton>(window_, "Command4"), Qt::LeftButton);
        abortTaken_ = window_->abortRequested();
        timer_.stop();
        medium_.release();
    }

    ui::OperationWindow* window_;
    QProgressBar* bar_;
    SectorMedium& medium_;
    QTimer timer_;
    int paints_ = 0;
    int paintsWhenStuck_ = -1;
    bool abortTaken_ = false;
};

}  // namespace sectorama::test
