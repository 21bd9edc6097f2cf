// SPDX-License-Identifier: GPL-3.0-or-later
// The drives behind the demo machine's disks, as S.M.A.R.T. recordings: a healthy one on disk 0,
// and on disk 2 a worn one whose reallocated sectors grow between its first and later queries.
// Disk 1 answers no S.M.A.R.T. commands, as a disk behind a bridge that does not pass them.
#pragma once

#include <filesystem>
#include <string>

namespace sectorama {

// Writes the recordings below `dir` and returns the machine.ini lines ("smart = ...") of each
// disk, empty for disk 1; error is set when a file cannot be written.
struct DemoDrives {
    std::string disk0Key;
    std::string disk2Key;
    std::string error;
};
DemoDrives writeDemoDrives(const std::filesystem::path& dir);

}  // namespace sectorama
