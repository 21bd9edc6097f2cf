// Disk2Disk: the operation window that copies the disk copy panel's source disk onto its
// destination.
#pragma once

#include "diskcopy/copy_panel.h"
#include "diskcopy/disk_copy.h"
#include "shell/ui/operation_window.h"

namespace sectorama::ui {

class frmMain;

// Its public text diskcopied lives in the main window's state (MainState::diskcopied), because
// it must outlive the window.
class Disk2Disk final : public OperationWindow {
    Q_OBJECT

  public:
    explicit Disk2Disk(frmMain& main);

    // The main window stays usable during a run, so the panel's fields are read again each time
    // the events have run: the run sees them as they are when it needs them.
    void pump() override;

  protected:
    void runOperation() override;
    void exiting() override;
    void closeHandles() override;

  private:
    frmMain& main_;
    sectorama::DiskCopyPanel panel_;
    DiskCopyHandles handles_;
};

}  // namespace sectorama::ui
