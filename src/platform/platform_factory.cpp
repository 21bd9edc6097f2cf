// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform_factory.h"

#include <cstdlib>

#include "platform/linux/linux_platform.h"
#include "platform/virtual/virtual_platform.h"

namespace sectorama {

std::optional<std::string> chosenMachineDir(const std::optional<std::string>& machineDir) {
    // A folder given by the caller wins over the environment.
    if (machineDir) return machineDir;
    const char* env = std::getenv("SECTORAMA_MACHINE");
    // An empty SECTORAMA_MACHINE counts as unset and leads to the real system.
    if (env != nullptr && *env != '\0') return std::string(env);
    return std::nullopt;
}

PlatformChoice makePlatform(const std::optional<std::string>& machineDir) {
    return choosePlatform(chosenMachineDir(machineDir));
}

PlatformChoice choosePlatform(const std::optional<std::string>& machineDir) {
    if (machineDir) {
        // A failed load passes its error through with a null platform, so the caller reports the
        // loader's own message.
        VirtualLoad load = loadVirtualMachine(*machineDir);
        return {std::move(load.platform), std::move(load.error)};
    }
    LinuxPlatformOptions options;
    // The linux backend gets the user found by invokingUser() in its options.
    options.invokingUser = invokingUser();
    auto linux = makeLinuxPlatform(options);
    // A null backend gets this fixed message, because makeLinuxPlatform gives no reason.
    if (!linux) return {nullptr, "sectorama: the real system cannot be used"};
    return {std::move(linux), {}};
}

}  // namespace sectorama
