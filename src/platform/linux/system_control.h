// SPDX-License-Identifier: GPL-3.0-or-later
// Which commands stand for ExitWindowsEx, and how a rescue boot shows on the kernel command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sectorama {

// The command that carries out ExitWindowsEx(flags): power-off before reboot before shutdown
// (halt) before log-off; EWX_FORCE and EWX_FORCEIFHUNG change nothing. A log-off ends the
// caller's login session (sessionId, from XDG_SESSION_ID); nullopt when there is none usable.
std::optional<std::vector<std::string>> exitWindowsCommand(uint32_t flags,
                                                           std::string_view sessionId);

// The targets whose being active means the machine was started for repairs.
inline constexpr const char* kSafeModeTargets[] = {"rescue.target", "emergency.target"};

// True when the kernel command line asks systemd or init for a rescue or emergency boot.
bool cmdlineAsksSafeMode(std::string_view cmdline);

}  // namespace sectorama
