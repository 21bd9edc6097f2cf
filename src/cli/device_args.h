// SPDX-License-Identifier: GPL-3.0-or-later
// The disks and drives a command names, checked before it asks or opens anything, so that a typo
// is told as one instead of as a device that cannot be opened.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace sectorama::cli {

struct ArgumentProblem {
    int status;        // kExitUsage: not a disk number at all; kExitFailure: nothing of that name
    std::string text;  // what is wrong, for "sectorama-cli COMMAND: TEXT"
};

// nullopt when `text` is the number of a disk of this machine ("0", "12"; no leading zero).
std::optional<ArgumentProblem> diskArgumentProblem(Platform& platform, const std::string& text);

// The drive list's entry for a drive ("c:", any case), as the panels' lists show it; nullopt when
// the machine has no such drive.
std::optional<std::string> driveEntry(Platform& platform, const std::string& drive);

}  // namespace sectorama::cli
