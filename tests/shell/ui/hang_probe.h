// SPDX-License-Identifier: GPL-3.0-or-later
// Watches a window while something it waits for hangs (a read of a failing sector, a S.M.A.R.T.
// command): once `hung()` holds, the probe asks `painted` to repaint; once it has repainted, the
// probe runs `meanwhile` (a click the window must take) and lets the wait end with `release`. A
// window whose thread waits itself never gets that far: its double's gate opens at its deadline.
#pragma once

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace sectorama::test {

class HangProbe final : public QObject {
  public:
    HangProbe(QWidget* painted, std::function<bool()> hung, std::function<void()> meanwhile,
              std::function<void()> release)
        : painted_(painted),
          hung_(std::move(hung)),
          meanwhile_(std::move(meanwhile)),
          release_(std::move(release)) {
        painted_->installEventFilter(this);
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }

    // The wait was seen while the window's events ran.
    bool sawTheHang() const { return paintsWhenHung_ >= 0; }
    // The window repainted and `meanwhile` ran while the wait went on.
    bool servedMeanwhile() const { return served_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == painted_ && event->type() == QEvent::Paint) ++paints_;
        return QObject::eventFilter(watched, event);
    }

  private:
    void poll() {
        if (!hung_()) return;
        if (paintsWhenHung_ < 0) {
            paintsWhenHung_ = paints_;
            painted_->update();
            return;
        }
        if (paints_ == paintsWhenHung_) return;
        timer_.stop();
        served_ = true;
        meanwhile_();
        release_();
    }

    QWidget* painted_;
    std::function<bool()> hung_;
    std::function<void()> meanwhile_;
    std::function<void()> release_;
    QTimer timer_;
    int paints_ = 0;
    int paintsWhenHung_ = -1;
    bool served_ = false;
};

}  // namespace sectorama::test
