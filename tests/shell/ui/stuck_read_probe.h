// SPDX-License-Identifier: GPL-3.0-or-later
// An operation window's run waiting for a read that hangs on a failing sector: once the read
// waits and the progress bar has repainted, the probe clicks Abort, notes whether the window took
// it, and lets the read go.
#pragma once

#include <QAbstractButton>
#include <QProgressBar>
#include <QTest>

#include "shell/ui/hang_probe.h"
#include "shell/ui/operation_window.h"
#include "shell/ui/window_controls.h"
#include "support/sector_device.h"

namespace sectorama::test {

class StuckReadProbe {
  public:
    StuckReadProbe(ui::OperationWindow* window, SectorMedium& medium)
        : probe_(
              control<QProgressBar>(window, "ProgressBar1"), [&medium] { return medium.stuck(); },
              [this, window] {
                  QTest::mouseClick(control<QAbstractButton>(window, "Command4"), Qt::LeftButton);
                  abortTaken_ = window->abortRequested();
              },
              [&medium] { medium.release(); }) {}

    bool sawTheReadWait() const { return probe_.sawTheHang(); }
    // The bar repainted and Abort was taken while the read waited.
    bool abortTaken() const { return abortTaken_; }

  private:
    bool abortTaken_ = false;
    HangProbe probe_;
};

}  // namespace sectorama::test
