// SPDX-License-Identifier: GPL-3.0-or-later
// After an NTFS image went onto a larger NTFS volume: the file system is grown to fill the
// partition, its size field gets that size and the sector after it the boot sector's copy. Where
// the system cannot finish that itself, a restart is asked for.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "views/messages.h"
#include "views/operation_view.h"

namespace sectorama {

inline constexpr const char* kRebootTitle = "Reboot required!";

enum class ResizeOutcome {
    NotOpened,         // the volume could not be opened, or is in use: nothing changed
    Enlarged,          // the file system has the new size; no restart is needed
    Failed,            // it could not be enlarged (it keeps the image's size) or not be finished
    RestartRequested,  // the restored boot sector could not be read: the user was told that
                       // the computer restarts; the front end asks for it (ExitWindows(2))
};

// newSizeSectors: the size that fills the partition, the backup boot sector in its last sector
// (512-byte sectors);
// drive: the restored drive ("d:"); volume: the volume the restore resolved, the only one every
// open and the enlargement reach; log: the restore window's log. The boot sector's size field
// gets that size in the volume's own sectors. Messages say what failed. Every handle it opens is
// closed again before it returns.
ResizeOutcome resizeNtfs(Platform& platform, Messages& messages, OperationView& log,
                         int64_t newSizeSectors, std::string_view drive,
                         const DeviceIdentity& volume);

}  // namespace sectorama
