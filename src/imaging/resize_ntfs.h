// After an NTFS image went onto a larger NTFS volume: the volume's former file-system size goes
// back into the restored boot sector, then the computer restarts.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "views/messages.h"
#include "views/operation_view.h"

namespace sectorama {

inline constexpr const char* kRebootText = "Sectorama will now reboot your PC";
inline constexpr const char* kRebootTitle = "Reboot required!";

// txtbewaar: the destination's total sectors before the restore; drvDrive2: the restore panel's
// drive list entry; volume: the volume the restore resolved, the only one both opens reach; log:
// the restore window's log. Writes N into bytes 40-47 of sector 0 (nothing else), tells the user
// and calls ExitWindows(2). Returns true when the restart was requested — the front end then
// quits; false when the volume could not be opened or is in use (nothing changed).
bool resizeNTFS(Platform& platform, Messages& messages, OperationView& log, HandlePtr& mainVolumeHandle,
                std::string_view txtbewaar, std::string_view drvDrive2, const DeviceIdentity& volume);

}  // namespace sectorama
