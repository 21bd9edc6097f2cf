// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the demo virtual machine: disk 0 with an NTFS c: and a FAT32 d: holding files, a blank
// disk 1 of the same size, and a smaller disk 2 with a FAT16 e: and some unreadable sectors; disks
// 0 and 2 answer S.M.A.R.T. queries (demo_drives.h).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace sectorama {

struct DemoMachineResult {
    bool ok = false;
    std::string error;
};

// Refuses a folder that already holds a machine.ini. Uses mkntfs, ntfscp, mkfs.vfat, mmd and
// mcopy; reports each step on `progress`. On failure nothing it made is left behind.
DemoMachineResult createDemoMachine(const std::filesystem::path& dir, std::ostream& progress);

}  // namespace sectorama
