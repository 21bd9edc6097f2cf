// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed program once its command line is read: platform, services, main window, loop.
#pragma once

#include "shell/program_options.h"

namespace sectorama::ui {

// Needs a QApplication. Returns the program's exit code.
int runWindows(const ProgramOptions& options);

}  // namespace sectorama::ui
