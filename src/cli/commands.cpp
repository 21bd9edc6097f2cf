#include "cli/command_list.h"

namespace sectorama::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> table{
        {"disks", "", true, runDisks},
        {"drives", "", true, runDrives},
    };
    return table;
}

}  // namespace sectorama::cli
