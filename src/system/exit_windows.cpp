// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/exit_windows.h"

#include <array>
#include <utility>

namespace sectorama {

namespace {

constexpr uint32_t kEwxLogoff = 0;
constexpr uint32_t kEwxShutdown = 1;
constexpr uint32_t kEwxReboot = 2;
constexpr uint32_t kEwxForce = 4;
constexpr uint32_t kEwxPoweroff = 8;

constexpr std::array<std::pair<int32_t, uint32_t>, 4> kFlagTable{{
    {0, kEwxLogoff | kEwxForce},
    {1, kEwxShutdown | kEwxForce},
    {2, kEwxShutdown | kEwxReboot | kEwxForce},
    {8, kEwxPoweroff | kEwxForce},
}};

}  // namespace

std::optional<uint32_t> exitWindowsFlags(int32_t aOption) {
    for (const auto& [option, flags] : kFlagTable) {
        if (option == aOption) return flags;
    }
    return std::nullopt;
}

void clsExitWindows::enableShutdownPrivilege() {
    // Linux has no per-process privilege to switch on: whether the caller may restart is decided
    // by the system when the request arrives (root, or what logind's policy allows).
}

bool clsExitWindows::ExitWindows(int32_t aOption) {
    enableShutdownPrivilege();
    const auto flags = exitWindowsFlags(aOption);
    if (!flags) return false;
    return platform_.exitWindows(*flags);
}

}  // namespace sectorama
