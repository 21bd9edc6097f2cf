// SPDX-License-Identifier: GPL-3.0-or-later
// The commands' entry points; commands.cpp puts them in the table.
#pragma once

#include "cli/command.h"

namespace sectorama::cli {

// Each entry point takes the command's context and the platform by pointer and is paired in
// commands.cpp with its words and usage text, so adding a command takes both a declaration here
// and a row in that table.
int runDisks(CommandContext& context, Platform* platform);
int runDrives(CommandContext& context, Platform* platform);
int runMachineCreate(CommandContext& context, Platform* platform);
int runAnalyse(CommandContext& context, Platform* platform);
// Declared in a different order from the table, which puts disk copy after map files; --help and
// the manual page list commands in the table's order, not this one.
int runDiskCopyCommand(CommandContext& context, Platform* platform);
int runImageCreate(CommandContext& context, Platform* platform);
int runImageRestore(CommandContext& context, Platform* platform);
int runImageVerify(CommandContext& context, Platform* platform);
int runMapShow(CommandContext& context, Platform* platform);
int runMapFiles(CommandContext& context, Platform* platform);
int runSmart(CommandContext& context, Platform* platform);
int runSurfaceTestCommand(CommandContext& context, Platform* platform);
int runMbrBackup(CommandContext& context, Platform* platform);
int runMbrRestore(CommandContext& context, Platform* platform);
int runBootSectorBackup(CommandContext& context, Platform* platform);
int runBootSectorRestore(CommandContext& context, Platform* platform);

}  // namespace sectorama::cli
