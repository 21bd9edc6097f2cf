// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama [--machine DIR] | --help | --version: the windows on a virtual machine or on the real
// system.
#include <QApplication>
#include <iostream>

#include "shell/program_options.h"
#include "shell/ui/program_style.h"
#include "shell/ui/run_windows.h"

int main(int argc, char* argv[]) {
    // --help and --version answer before a window or the worker exists.
    if (const auto text = sectorama::programInformation({argv + 1, argv + argc})) {
        std::cout << *text;
        return 0;
    }
    QApplication app(argc, argv);
    sectorama::ui::applyProgramStyle(app);
    std::vector<std::string> args;
    for (const QString& arg : QApplication::arguments().mid(1)) args.push_back(arg.toStdString());
    const sectorama::ProgramOptions options = sectorama::parseProgramOptions(args);
    if (!options.error.empty()) {
        std::cerr << options.error << "\n" << sectorama::kProgramUsage << "\n";
        return 2;
    }
    return sectorama::ui::runWindows(options);
}
