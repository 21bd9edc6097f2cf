// Disk2Disk: the operation window that copies the disk copy panel's source disk onto its
// destination.
#pragma once

#include "diskcopy/disk_copy.h"
#include "shell/ui/operation_window.h"

namespace sectorama::ui {

class frmMain;

// Whether a disk was copied is kept by the main window (frmMain::diskCopied), because it must
// outlive this window.
class Disk2Disk final : public OperationWindow {
    Q_OBJECT

  public:
    explicit Disk2Disk(frmMain& main);

  protected:
    // The run reads the panel once, at its start: the disks and the source's total.
    void runOperation() override;
    void exiting() override;

  private:
    frmMain& main_;
};

}  // namespace sectorama::ui
