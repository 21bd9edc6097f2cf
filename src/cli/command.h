// SPDX-License-Identifier: GPL-3.0-or-later
// What every command receives, and the table of commands.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sectorama::cli {

struct CommandContext {
    std::optional<std::string> machineDir;  // --machine DIR
    std::vector<std::string> args;          // after the command's own words
    std::ostream& out;
    std::ostream& err;
    bool json = false;  // --json
    // The last reason to stop that was told on err (a refusal, bad usage, a failed open). With
    // --json, a command that fails without printing its own object ends with {"error": problem}.
    std::string& problem;

    // Tells `line` on err as the reason the command stops.
    void refuse(const std::string& line) {
        err << line << '\n';
        problem = line;
    }
};

// A command that needs the platform gets one made from the context; one that does not
// (machine create) works without.
struct Command {
    const char* words;  // "disks", "image create", ...
    const char* usage;  // one line, after the words
    bool needsPlatform;
    int (*run)(CommandContext& context, Platform* platform);
};

const std::vector<Command>& commands();

}  // namespace sectorama::cli
