#include "device/open_for_operation.h"

#include "device/volume_lock.h"

namespace sectorama {

bool openForOperation(Platform& platform, Messages& messages, OperationView& view, HandlePtr& field,
                      std::string_view path, std::string_view shownName, OpenMode mode) {
    closeField(field);
    OpenResult opened = openDevice(platform, path, mode);
    if (!opened.ok()) {
        messages.show(kErrorOpeningDrive, MsgIcon::Error);
        return false;
    }
    field = std::move(opened.handle);
    view.log("Opened_Disk_Handle for Drive " + std::string(shownName) + " = Success ...");
    view.status("Try locking drive for exclusive access ... ");
    view.pump();
    lockVolume(platform, *field, view);
    return true;
}

}  // namespace sectorama
