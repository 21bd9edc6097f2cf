// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows' handlers end: Qt's event loop cannot carry an exception, so none may leave
// a slot. What a handler throws is shown in an error box with its text.
#pragma once

#include <functional>

#include "views/messages.h"

namespace sectorama::ui {

// The box for something thrown that carries no text.
inline constexpr const char* kUnexpectedFailure = "An unexpected error ended the operation.";

// Runs `handler`. When it throws, runs `cleanup` (releasing what the handler held) and then
// shows the exception's text with the error icon. Returns false when the handler threw.
bool catchAtSlot(Messages& messages, const std::function<void()>& handler,
                 const std::function<void()>& cleanup = {});

}  // namespace sectorama::ui
