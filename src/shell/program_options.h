// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the windowed program: sectorama [--machine DIR] | --help | --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sectorama {

struct ProgramOptions {
    std::optional<std::string> machineDir;  // a virtual machine folder instead of the real system
    // For scripts/screenshot, not shown in the usage: write a PNG of the program's windows to
    // this file and quit, after showing the panel or window whose object name is showName.
    std::optional<std::string> screenshotFile;
    std::optional<std::string> showName;
    // With the create panel or FSDetails: the drive chosen in the create panel's drive list first
    // ("d:"); the current entry when not given.
    std::optional<std::string> driveName;
    std::string error;  // set when the command line cannot be used
};

inline constexpr const char* kProgramUsage =
    "usage: sectorama [--machine DIR]\n       sectorama --help | --version";

// What --help or --version print (the first of them given), to be shown before any window or
// worker is started; nullopt when neither is given.
std::optional<std::string> programInformation(const std::vector<std::string>& args);

// args without the program name; both "--opt VALUE" and "--opt=VALUE".
ProgramOptions parseProgramOptions(const std::vector<std::string>& args);

}  // namespace sectorama
