// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-clidocs man FILE | completion FILE: writes the manual page or the bash completion of
// sectorama-cli from the program's own tables, at build time, so that they never differ from
// --help.
#include <fstream>
#include <iostream>
#include <string>

#include "cli/man_page.h"
#include "cli/shell_completion.h"

int main(int argc, char* argv[]) {
    const std::string what = argc == 3 ? argv[1] : "";
    if (what != "man" && what != "completion") {
        std::cerr << "usage: sectorama-clidocs man FILE | completion FILE\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    if (what == "man") {
        sectorama::cli::writeManPage(out);
    } else {
        sectorama::cli::writeBashCompletion(out);
    }
    out.close();
    if (!out) {
        std::cerr << "sectorama-clidocs: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
