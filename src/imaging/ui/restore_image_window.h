// RestoreImage: the operation window that writes an image file onto the restore panel's
// destination, with the NTFS size adjustment at its end (and a restart where it asks for one).
#pragma once

#include "imaging/restore_choice.h"
#include "shell/ui/operation_window.h"

namespace sectorama::ui {

class frmMain;

class RestoreImage final : public OperationWindow {
    Q_OBJECT

  public:
    explicit RestoreImage(frmMain& main);

    // The main window stays usable during a run, so the panel's choice is read again each time
    // the events have run: the run sees it as it is when it needs it.
    void pump() override;

  protected:
    void runOperation() override;
    void exiting() override;
    void closing() override;

  private:
    frmMain& main_;
    RestorePlan plan_;
};

}  // namespace sectorama::ui
