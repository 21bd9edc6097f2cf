// Placeholder until the linux backend lands.
#include "platform/linux/linux_platform.h"

namespace sectorama {

std::unique_ptr<Platform> makeLinuxPlatform(const LinuxPlatformOptions&) { return nullptr; }

}  // namespace sectorama
