// The disk copy window's run: open and lock both disks, copy the source's total sectors block by
// block, and remember that a disk was copied.
#pragma once

#include <string>

#include "diskcopy/copy_panel.h"
#include "imaging/image_handles.h"

namespace sectorama {

// The handle fields of Disk2Disk; both are closed when a run returns, on every path.
struct DiskCopyHandles {
    HandlePtr sourceHandle;  // modeRead
    HandlePtr targetHandle;  // modeWrite
};

// A click of "Copy entire Disk". Reads Phsource, Phdestination and txtstot of the panel when it
// needs them. `diskcopied` (public text of Disk2Disk) becomes "y" once both disks were opened.
OperationRun runDiskCopy(Platform& platform, Messages& messages, OperationView& view,
                         DiskCopyHandles& handles, const DiskCopyPanel& panel,
                         std::string& diskcopied);

}  // namespace sectorama
