// SPDX-License-Identifier: GPL-3.0-or-later
// Restart, shutdown, power-off and log-off of the system, forced.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace sectorama {

// What the user is told before the program restarts the computer, whichever step asks for it.
inline constexpr const char* kRebootMessage = "Sectorama will now reboot your PC";

// ExitWindowsEx flags for an option: 0 log-off (4), 1 shutdown (5), 2 restart (7),
// 8 power-off (12); nullopt for any other value.
std::optional<uint32_t> exitWindowsFlags(int32_t aOption);

// Keeps no state; each caller makes a new one.
class clsExitWindows {
  public:
    explicit clsExitWindows(Platform& platform) : platform_(platform) {}

    // Enables the shutdown privilege, then asks the system to end the session as `aOption` says;
    // an unknown option does nothing after the privilege step. Nothing is reported to the user.
    // Returns whether the system took the request (the front end then quits, as the system would
    // close it); false for an unknown option or a refusal, after which the program stays open.
    bool ExitWindows(int32_t aOption);

  private:
    void enableShutdownPrivilege();

    Platform& platform_;
};

}  // namespace sectorama
