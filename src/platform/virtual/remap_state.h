// SPDX-License-Identifier: GPL-3.0-or-later
// What the remapping disks of a virtual machine have reallocated and hold pending, kept in the
// machine folder from one run of the program to the next, as a drive keeps them:
//   remap.ini
//   [disk.0]
//   reallocated = 5-6, 100
//   pending = 9
// One section for each remapping disk that has anything to keep. Read whole when the machine is
// loaded; written whole after every change, to a temporary file renamed over it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/virtual/live_remap.h"

namespace sectorama {

inline constexpr const char* kRemapStateFile = "remap.ini";

struct RemapStateRead {
    std::optional<std::map<int, RemappedSectors>> disks;  // nullopt when refused
    std::string error;                                    // "<file>:<line>: <problem>"
};

// A missing file is a machine whose disks have remapped nothing yet.
RemapStateRead readRemapState(const std::filesystem::path& file);
std::string remapStateText(const std::map<int, RemappedSectors>& disks);

// Gives each remapping disk (by disk number) what `file` kept for it, and has every later change
// written back. Sections of disks that do not remap are ignored, and dropped at the next change.
// False, with the reason in `error`, when the file is refused.
bool keepRemapState(const std::filesystem::path& file,
                    const std::map<int, std::shared_ptr<LiveRemap>>& remaps, std::string& error);

}  // namespace sectorama
