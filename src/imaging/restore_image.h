// The restore window's run: open and lock the destination volume, open the image file, and
// RestImage, the copy itself, with the NTFS size adjustment at its end.
#pragma once

#include "imaging/image_handles.h"
#include "imaging/restore_panel.h"
#include "shell/main_state.h"

namespace sectorama {

// A click of "&Restore image file". handles: RestoreImage's fields (volumeHandle = the
// destination, modeWrite; imageHandle = the file, modeImageOpen), both closed when it returns.
// The panel and the hidden fields (filesize) are read when needed; mainVolumeHandle is the main
// window's, used by the size adjustment. restartRequested: the user was told that the computer
// restarts; the front end asks the system for it (the command line only when told to).
OperationRun runRestoreImage(Platform& platform, Messages& messages, OperationView& view,
                             ImageHandles& handles, const RestorePanel& panel,
                             const MainState& state, HandlePtr& mainVolumeHandle);

// The copy, with both handles open, then the size adjustment when an NTFS image went onto a
// larger NTFS file system. restoredDrive: the drive ("d:") whose volume the run opened;
// restoredVolume: that volume as the run resolved it, which the size adjustment opens too.
OperationRun RestImage(Platform& platform, Messages& messages, OperationView& view,
                       ImageHandles& handles, const RestorePanel& panel,
                       const std::string& restoredDrive, const DeviceIdentity& restoredVolume,
                       const MainState& state, HandlePtr& mainVolumeHandle);

}  // namespace sectorama
