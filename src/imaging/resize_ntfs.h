// After an NTFS image went onto a larger NTFS volume: the file system is grown to the volume's
// former file-system size, its size field gets that size back and the sector after it the boot
// sector's copy. Where the system cannot finish that itself, a restart is asked for.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "views/messages.h"
#include "views/operation_view.h"

namespace sectorama {

inline constexpr const char* kRebootText = "Sectorama will now reboot your PC";
inline constexpr const char* kRebootTitle = "Reboot required!";

enum class ResizeOutcome {
    NotOpened,         // the volume could not be opened, or is in use: nothing changed
    Enlarged,          // the file system has the new size; no restart is needed
    Failed,            // it could not be enlarged (it keeps the image's size) or not be finished
    RestartRequested,  // the restored boot sector could not be read: the user was told that
                       // the computer restarts; the front end asks for it (ExitWindows(2))
};

// txtbewaar: the destination's total sectors before the restore (512-byte sectors); drvDrive2: the
// restore panel's drive list entry; volume: the volume the restore resolved, the only one every
// open and the enlargement reach; log: the restore window's log. The boot sector's size field
// gets that size in the volume's own sectors. Messages say what failed.
ResizeOutcome resizeNTFS(Platform& platform, Messages& messages, OperationView& log,
                         HandlePtr& mainVolumeHandle, std::string_view txtbewaar,
                         std::string_view drvDrive2, const DeviceIdentity& volume);

}  // namespace sectorama
