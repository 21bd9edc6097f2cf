#include "diskcopy/ui/disk2disk_window.h"

#include "diskcopy/ui/disk_copy_panel_handlers.h"
#include "shell/ui/frm_main.h"

namespace sectorama::ui {

Disk2Disk::Disk2Disk(frmMain& main)
    : OperationWindow(&main,
                      {"Disk2Disk", "Copy Entire Drive", QSize(467, 285), "CommandOpenDisk",
                       "Copy entire Disk", "txtlog", "txtabort"},
                      main.messages()),
      main_(main) {}

void Disk2Disk::runOperation() {
    const CopyPlan plan = copyPlan(diskCopyChoice(main_.diskCopyPanel));
    MapRequest map;
    map.origin.window = windowTitle().toStdString();
    const OperationRun run = main_.tasks().copyDisk(main_.messages(), *this, plan, map);
    if (run.transfer) main_.setDiskCopied();
    if (run.end == RunEnd::CloseWindow) close();
}

void Disk2Disk::exiting() {
    main_.cleardsk2dsk();
}

}  // namespace sectorama::ui
