// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-cli: the core's tasks as subcommands, for headless rescue work and scripts.
#include <iostream>

#include "cli/cli.h"

int main(int argc, char* argv[]) {
    return sectorama::cli::runCli({argv + 1, argv + argc}, std::cout, std::cerr);
}
