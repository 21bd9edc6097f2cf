// SPDX-License-Identifier: GPL-3.0-or-later
// FrmTest: the drive test window. Its run reads the diagnostics panel's choice once, at its start,
// and runs the surface test between two S.M.A.R.T. queries of the disk chosen then.
#pragma once

#include "shell/ui/operation_window.h"

namespace sectorama::ui {

class MainHost;
struct DiagPanel;

class FrmTest final : public OperationWindow {
    Q_OBJECT

  public:
    FrmTest(MainHost& main, DiagPanel& panel);

  protected:
    void runOperation() override;

  private:
    MainHost& main_;
    DiagPanel& panel_;
};

// Connects "Next >>" of the diagnostics panel and lets the main window load FrmTest.
void wireSurfaceTest(MainHost& main, DiagPanel& panel);

// A "Quick Test Drive" item of the task list for disk `disk`: the diagnostics panel with the
// quick test chosen, and the test window on top with the focus on its Exit button.
void openQuickTest(MainHost& main, DiagPanel& panel, const QString& disk);

}  // namespace sectorama::ui
