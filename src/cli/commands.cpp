// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_list.h"

namespace sectorama::cli {

// A function-local static built on the first call and returned by reference, so every caller sees
// the same entries at fixed addresses; CommandMatch keeps pointers into it.
const std::vector<Command>& commands() {
    // Each row holds the command's words, its usage after the words (empty when it takes nothing,
    // which commandSynopsis then leaves out), a flag that is false only for machine create, and
    // its entry point. The row order is the order in which --help and the manual page list the
    // commands.
    static const std::vector<Command> table{
        {"disks", "", true, runDisks},
        {"drives", "", true, runDrives},
        {"machine create", "DIR", false, runMachineCreate},
        {"analyse", "DRIVE [--width W]", true, runAnalyse},
        {"image create",
         "DRIVE FILE [--complete|--truncated] [--map MAP] [--resume] [--no-scrape] [--retries N] "
         "[--yes]",
         true, runImageCreate},
        {"image restore", "FILE DRIVE [--yes] [--reboot] [--verify]", true, runImageRestore},
        {"image verify", "FILE", true, runImageVerify},
        {"map show", "FILE", true, runMapShow},
        {"map files", "MAP (DRIVE | IMAGE | DISK --offset SECTORS)", true, runMapFiles},
        {"disk copy", "SRC DST [--map MAP] [--resume] [--no-scrape] [--retries N] [--yes]", true,
         runDiskCopyCommand},
        {"smart", "N [--history]", true, runSmart},
        {"surface-test",
         "N --quick | --full [--read-write] [--block-size B] [--no-scrape] [--retries N] [--yes]",
         true, runSurfaceTestCommand},
        {"mbr backup", "N FILE", true, runMbrBackup},
        {"mbr restore", "N FILE [--yes] [--force]", true, runMbrRestore},
        {"bootsector backup", "DRIVE FILE", true, runBootSectorBackup},
        {"bootsector restore", "DRIVE FILE [--yes] [--force]", true, runBootSectorRestore},
    };
    return table;
}

}  // namespace sectorama::cli
