// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual machine: a folder with machine.ini and the image files it names.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace sectorama {

struct VirtualLoad {
    std::unique_ptr<Platform> platform;  // null when machine.ini was refused
    std::string error;                   // "<file>:<line>: <problem>"
};

// Reads DIR/machine.ini; nothing is created or changed when it is refused. Waiting (sleep) only
// advances the machine's clock, so a refused lock costs no real time.
VirtualLoad loadVirtualMachine(const std::string& machineDir);

}  // namespace sectorama
