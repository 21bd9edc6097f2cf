// SPDX-License-Identifier: GPL-3.0-or-later
// Disk2Disk: the operation window that copies the disk copy panel's source disk onto its
// destination.
#pragma once

#include "diskcopy/disk_copy.h"
#include "shell/ui/operation_window.h"

namespace sectorama::ui {

class MainHost;
struct DiskCopyPanel;

// Whether a disk was copied is kept by the main window (MainHost::diskCopied), because it must
// outlive this window.
class Disk2Disk final : public OperationWindow {
    Q_OBJECT

  public:
    Disk2Disk(MainHost& main, const DiskCopyPanel& panel);

  protected:
    // The run reads the panel once, at its start: the disks and the source's total.
    void runOperation() override;
    void exiting() override;

  private:
    MainHost& main_;
    const DiskCopyPanel& panel_;
};

}  // namespace sectorama::ui
