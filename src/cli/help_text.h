// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's help on a terminal: the overview (--help), one command's help
// (COMMAND --help), a group's (image --help) and the version, made from the help table and the
// command table.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace sectorama::cli {

// "1.0.0".
std::string versionText();

void printOverview(std::ostream& out);
void printCommandHelp(std::ostream& out, const Command& command);
// The synopses and summaries of a group's commands ("image": image create, restore, verify).
void printGroupHelp(std::ostream& out, std::string_view group);
void printVersion(std::ostream& out);

// The synopsis of a command: "sectorama-cli [--machine DIR] [--json] image create DRIVE FILE ...".
std::string commandSynopsis(const Command& command);

}  // namespace sectorama::cli
