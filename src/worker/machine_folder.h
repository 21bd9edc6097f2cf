// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a worker may work in a virtual machine's folder. A worker running as a user works with
// that user's rights, so any folder will do. A root worker must never take a folder that another
// user controls (machine.ini names the files it would then read and write as root), so it takes
// one only when root alone could have put anything in it or along its path.
#pragma once

#include <sys/types.h>

#include <string>

namespace sectorama::worker {

// Empty when the folder may be used by a worker with effective user `euid`; otherwise why not.
std::string machineFolderRefusal(const std::string& dir, uid_t euid);

}  // namespace sectorama::worker
