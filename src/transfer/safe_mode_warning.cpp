// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/safe_mode_warning.h"

namespace sectorama {

bool safeModeOrConfirmed(Platform& platform, Messages& messages, const char* warning) {
    // In safe mode nothing is asked. Otherwise only an OK answer lets the run go on, and Cancel
    // refuses it.
    if (platform.isSafeMode()) return true;
    return messages.show(warning, MsgIcon::Warning, kWarningTitle, MsgButtons::OkCancel) ==
           MsgAnswer::Ok;
}

}  // namespace sectorama
