#include "platform/platform_factory.h"

#include <cstdlib>

#include "platform/linux/linux_platform.h"
#include "platform/virtual/virtual_platform.h"

namespace sectorama {

PlatformChoice makePlatform(const std::optional<std::string>& machineDir) {
    std::optional<std::string> dir = machineDir;
    if (!dir) {
        const char* env = std::getenv("SECTORAMA_MACHINE");
        if (env != nullptr && *env != '\0') dir = env;
    }
    if (dir) {
        VirtualLoad load = loadVirtualMachine(*dir);
        return {std::move(load.platform), std::move(load.error)};
    }
    LinuxPlatformOptions options;
    options.invokingUser = invokingUser();
    auto linux = makeLinuxPlatform(options);
    if (!linux) return {nullptr, "sectorama: the real system cannot be used"};
    return {std::move(linux), {}};
}

}  // namespace sectorama
