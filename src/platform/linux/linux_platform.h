// The real machine: block devices from /sys/block, O_EXCL as the lock, settings in
// /var/lib/sectorama/registry.ini.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace sectorama {

struct LinuxPlatformOptions {
    std::string sysBlock = "/sys/block";
    std::string dev = "/dev";
    std::string settingsFile = "/var/lib/sectorama/registry.ini";
};

std::unique_ptr<Platform> makeLinuxPlatform(const LinuxPlatformOptions& options = {});

}  // namespace sectorama
