// SPDX-License-Identifier: GPL-3.0-or-later
// The real machine: block devices from /sys/block, O_EXCL as the lock, S.M.A.R.T. through SG_IO,
// settings in /var/lib/sectorama/registry.ini.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/command_runner.h"
#include "platform/linux/invoking_user.h"
#include "platform/platform.h"

namespace sectorama {

struct LinuxPlatformOptions {
    std::string sysBlock = "/sys/block";
    std::string dev = "/dev";
    std::string proc = "/proc";                          // cmdline, self/mountinfo, self/exe
    std::string systemdRuntime = "/run/systemd/system";  // present while systemd runs the machine
    std::string settingsFile = "/var/lib/sectorama/registry.ini";
    std::string smartLogFolder = "/var/lib/sectorama/smart";  // one attribute log per drive
    std::string rescueMapFolder = "/var/lib/sectorama/maps";  // disk runs' rescue maps
    std::shared_ptr<CommandRunner> runner;                    // null: programs are really started
    // Whom a root process works for (pkexec, sudo): files made for the user are handed to them,
    // desktop programs run as them. Read once by whoever makes the platform; none: root's own.
    std::optional<InvokingUser> invokingUser;
};

std::unique_ptr<Platform> makeLinuxPlatform(const LinuxPlatformOptions& options = {});

}  // namespace sectorama
