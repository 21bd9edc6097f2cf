// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/slot_guard.h"

#include <QtGlobal>
#include <exception>
#include <string>

namespace sectorama::ui {

bool catchAtSlot(Messages& messages, const std::function<void()>& handler,
                 const std::function<void()>& cleanup) {
    std::string failure;
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
    }
    if (failure.empty()) failure = kUnexpectedFailure;
    try {
        if (cleanup) cleanup();
        messages.show(failure, MsgIcon::Error);
    } catch (...) {
        // The box itself failed: the terminal is the last place left to say it.
        qCritical("%s", failure.c_str());
    }
    return false;
}

}  // namespace sectorama::ui
