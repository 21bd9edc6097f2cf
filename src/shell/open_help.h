// Opens the help page of the visible panel with the desktop's document handler.
#pragma once

#include <string>

#include "platform/platform.h"
#include "shell/panel.h"

namespace sectorama {

// programFolder/help/<page>; empty when no panel is visible.
std::string helpPagePath(Platform& platform, Panel visible);

// Nothing happens when no panel is visible; the handler's answer is not tested.
void openHelp(Platform& platform, Panel visible);

}  // namespace sectorama
