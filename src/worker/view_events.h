// SPDX-License-Identifier: GPL-3.0-or-later
// The operation view's calls as messages: the worker's RemoteView writes them, the window's
// client applies them to its own view, one message per call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/operation_view.h"
#include "worker/frame.h"

namespace sectorama::worker {

std::vector<uint8_t> encodeNumber(int64_t value);
std::vector<uint8_t> encodeFlag(bool value);
std::vector<uint8_t> encodeRescueProgress(const RescueProgress& progress);

enum class EventApplied { NotAnEvent, Applied, Malformed };

// Makes the call the frame stands for on `view`. Malformed: the frame is an event whose payload
// does not decode (`error` says why); the view is not touched.
EventApplied applyViewEvent(const Frame& frame, OperationView& view, std::string& error);

}  // namespace sectorama::worker
