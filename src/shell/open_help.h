// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the help page of the visible panel with the desktop's document handler.
#pragma once

#include <string>

#include "platform/platform.h"
#include "shell/panel.h"

namespace sectorama {

// Where the help pages are installed, from the program's folder: <prefix>/bin ->
// <prefix>/share/sectorama/help.
inline constexpr const char* kInstalledHelpFolder = "../share/sectorama/help";

// The page of the visible panel: programFolder/help/<page> where the pages lie beside the program
// (a build tree), else the installed one; empty when no panel is visible.
std::string helpPagePath(Platform& platform, Panel visible);

// Nothing happens when no panel is visible; the handler's answer is not tested.
void openHelp(Platform& platform, Panel visible);

}  // namespace sectorama
