// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system_control.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace sectorama {

namespace {

constexpr uint32_t kEwxShutdown = 1;
constexpr uint32_t kEwxReboot = 2;
constexpr uint32_t kEwxPowerOff = 8;

struct PowerAction {
    uint32_t flag;
    const char* verb;
};

// First match wins: Windows callers combine SHUTDOWN with REBOOT or POWEROFF.
constexpr PowerAction kPowerActions[] = {
    {kEwxPowerOff, "poweroff"},
    {kEwxReboot, "reboot"},
    {kEwxShutdown, "halt"},
};

// Kernel parameters that systemd (and SysV init) read as "boot to rescue or emergency".
constexpr std::string_view kSafeModeWords[] = {
    "single",
    "s",
    "S",
    "1",
    "rescue",
    "emergency",
    "-b",
    "systemd.unit=rescue.target",
    "systemd.unit=emergency.target",
};

// A session id is passed to loginctl as one argument; allowing only these characters keeps it
// from ever reading as an option.
bool isSessionId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(),
                                      [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

}  // namespace

std::optional<std::vector<std::string>> exitWindowsCommand(uint32_t flags,
                                                           std::string_view sessionId) {
    for (const PowerAction& action : kPowerActions) {
        if ((flags & action.flag) != 0) return std::vector<std::string>{"systemctl", action.verb};
    }
    if (!isSessionId(sessionId)) return std::nullopt;
    return std::vector<std::string>{"loginctl", "terminate-session", std::string(sessionId)};
}

bool cmdlineAsksSafeMode(std::string_view cmdline) {
    std::istringstream words{std::string(cmdline)};
    for (std::string word; words >> word;) {
        if (std::find(std::begin(kSafeModeWords), std::end(kSafeModeWords), word) !=
            std::end(kSafeModeWords))
            return true;
    }
    return false;
}

}  // namespace sectorama
