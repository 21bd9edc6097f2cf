// RestoreImage: the operation window that writes an image file onto the restore panel's
// destination, with the NTFS size adjustment at its end (and a restart where it asks for one).
#pragma once

#include "imaging/image_handles.h"
#include "imaging/restore_panel.h"
#include "shell/ui/operation_window.h"

namespace sectorama::ui {

class frmMain;

class RestoreImage final : public OperationWindow {
    Q_OBJECT

  public:
    explicit RestoreImage(frmMain& main);

    // The main window stays usable during a run, so the panel's fields are read again each time
    // the events have run: the run sees them as they are when it needs them.
    void pump() override;

  protected:
    void runOperation() override;
    void exiting() override;
    void closing() override;
    void closeHandles() override;

  private:
    frmMain& main_;
    sectorama::RestorePanel panel_;
    ImageHandles handles_;  // volumeHandle (destination), imageHandle
};

}  // namespace sectorama::ui
