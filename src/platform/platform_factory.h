// SPDX-License-Identifier: GPL-3.0-or-later
// Chooses the backend at run time: a virtual machine folder, or the real system.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace sectorama {

struct PlatformChoice {
    std::unique_ptr<Platform> platform;  // null when the machine could not be loaded
    std::string error;                   // one clear message naming file, line and problem
};

// machineDir given: the virtual machine in that folder. Otherwise SECTORAMA_MACHINE when set,
// else the linux backend on the real disks.
PlatformChoice makePlatform(const std::optional<std::string>& machineDir);

// The machine folder a front end works on: machineDir, else SECTORAMA_MACHINE when set; nullopt
// for the real system.
std::optional<std::string> chosenMachineDir(const std::optional<std::string>& machineDir);

// The same without the environment: the machine folder given, or the real system.
PlatformChoice choosePlatform(const std::optional<std::string>& machineDir);

}  // namespace sectorama
