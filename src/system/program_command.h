// SPDX-License-Identifier: GPL-3.0-or-later
// A program to start and its arguments, one word each: nothing passes through a shell.
#pragma once

#include <string>
#include <vector>

namespace sectorama {

struct ProgramCommand {
    std::string program;
    std::vector<std::string> args;
    bool operator==(const ProgramCommand&) const = default;
};

}  // namespace sectorama
