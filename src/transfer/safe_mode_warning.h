// SPDX-License-Identifier: GPL-3.0-or-later
// The question the writing runs ask outside safe mode before their window is shown.
#pragma once

#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

// True in safe mode; otherwise shows `warning` (warning icon, OK and Cancel) and is true when it
// is answered OK.
bool safeModeOrConfirmed(Platform& platform, Messages& messages, const char* warning);

}  // namespace sectorama
