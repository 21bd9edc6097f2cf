// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/restart_button.h"

#include "system/exit_windows.h"

namespace sectorama {

namespace {

constexpr int32_t kRestart = 2;
constexpr int32_t kPowerOff = 8;

}  // namespace

int32_t restartOption(bool diskCopied) {
    return diskCopied ? kPowerOff : kRestart;
}

bool restartOrPowerOff(Platform& platform, Messages& messages, bool diskCopied) {
    // Closing the box goes on all the same: the answer is not asked for.
    messages.show(diskCopied ? kPowerOffAfterCopyMessage : kRebootMessage, MsgIcon::Information);
    return clsExitWindows(platform).ExitWindows(restartOption(diskCopied));
}

}  // namespace sectorama
