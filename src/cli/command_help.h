// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own help as data: what each command does, its arguments and options, what
// it writes and its exit statuses. --help, COMMAND --help, the manual page and the shell
// completion are all made from this table and the command table, so they never differ.
#pragma once

#include <string_view>
#include <vector>

namespace sectorama::cli {

struct HelpItem {
    const char* name;  // "DRIVE", "--yes", "3"
    const char* text;
};

struct CommandHelp {
    const char* words;        // as in the command table: "image create"
    const char* summary;      // one line, no final stop
    const char* description;  // paragraphs separated by a blank line
    std::vector<HelpItem> arguments;
    std::vector<HelpItem> options;  // the command's own; the global ones are in programHelp()
    const char* writes;             // what the command writes, or that it writes nothing
    std::vector<HelpItem> exitStatuses;
};

struct ProgramHelp {
    const char* name;
    const char* summary;
    const char* description;
    std::vector<HelpItem> options;
    std::vector<HelpItem> exitStatuses;
    std::vector<HelpItem> environment;
    std::vector<HelpItem> files;
};

const ProgramHelp& programHelp();

// One entry per command of the command table, in its order.
const std::vector<CommandHelp>& commandHelp();

// The entry for a command's words; nullptr when there is none.
const CommandHelp* helpFor(std::string_view words);

}  // namespace sectorama::cli
