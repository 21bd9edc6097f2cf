#include "cli/command_list.h"

namespace sectorama::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> table{
        {"disks", "", true, runDisks},
        {"drives", "", true, runDrives},
        {"machine create", "DIR", false, runMachineCreate},
        {"analyse", "DRIVE [--width W]", true, runAnalyse},
    };
    return table;
}

}  // namespace sectorama::cli
