// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskcopy/ui/disk2disk_window.h"

#include "damage/ui/damaged_files_window.h"
#include "diskcopy/ui/disk_copy_panel_handlers.h"
#include "shell/ui/main_host.h"

namespace sectorama::ui {

// Hands OperationWindow the window's name, title, size and the names of its run, log and abort
// controls. The panel is held by reference, so it must outlive this window.
Disk2Disk::Disk2Disk(MainHost& main, const DiskCopyPanel& panel)
    : OperationWindow(&main.widget(),
                      {"Disk2Disk", "Copy Entire Drive", QSize(467, 285), "CommandOpenDisk",
                       "Copy entire Disk", "txtlog", "txtabort"},
                      main.messages()),
      main_(main),
      panel_(panel) {}

void Disk2Disk::runOperation() {
    // The plan is taken from the panel once, here, so a list changed while the copy runs does not
    // reach this run.
    const CopyPlan plan = copyPlan(diskCopyChoice(panel_));
    MapRequest map;
    map.origin.window = windowTitle().toStdString();
    const OperationRun run = main_.tasks().copyDisk(main_.messages(), *this, plan, map);
    // A transfer in the result means both disks were opened and copied; the main window keeps
    // that.
    if (run.transfer) main_.setDiskCopied();
    showDamagedFiles(main_, this, run.damage);
    // CloseWindow is the end copyDisk gives when a disk could not be opened.
    if (run.end == RunEnd::CloseWindow) close();
}

void Disk2Disk::exiting() {
    main_.runStep(NavStep::ClearDsk2Dsk);
}

}  // namespace sectorama::ui
