// What every command receives, and the table of commands.
#pragma once

#include <iosfwd>
#include <optional>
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
