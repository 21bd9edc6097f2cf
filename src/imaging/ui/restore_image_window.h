// SPDX-License-Identifier: GPL-3.0-or-later
// RestoreImage: the operation window that writes an image file onto the restore panel's
// destination, with the NTFS size adjustment at its end (and a restart where it asks for one).
#pragma once

#include "shell/ui/operation_window.h"

namespace sectorama::ui {

class MainHost;
struct RestorePanel;

class RestoreImage final : public OperationWindow {
    Q_OBJECT

  public:
    RestoreImage(MainHost& main, const RestorePanel& panel);

  protected:
    // Takes the panel's choice when it starts and keeps it to its end: the main window stays
    // usable meanwhile, and what changes there does not reach the run.
    void runOperation() override;
    void exiting() override;
    void closing() override;

  private:
    MainHost& main_;
    const RestorePanel& panel_;
};

}  // namespace sectorama::ui
