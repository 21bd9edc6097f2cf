// SPDX-License-Identifier: GPL-3.0-or-later
// The restart button: a message that cannot be cancelled, then a restart, or a power-off after a
// disk copy so that one of the two identical disks can be disconnected before the next start.
#pragma once

#include "platform/platform.h"
#include "system/exit_windows.h"
#include "views/messages.h"

namespace sectorama {

inline constexpr const char* kPowerOffAfterCopyMessage =
    "After a diskcopy Sectorama will shut down the PC\r\n"
    "rather than reboot to allow you to disconnect\r\n"
    "either the clone or the original. It is advised\r\n"
    "to disconnect either one of the disks.";

// The ExitWindows option the button uses: 8 (power-off) after a disk copy in this run, else 2
// (restart).
int32_t restartOption(bool diskCopied);

// Shows the message for the option, then ExitWindows with it. True when the system took the
// request: the front end then ends, as the system would end it.
bool restartOrPowerOff(Platform& platform, Messages& messages, bool diskCopied);

}  // namespace sectorama
