// SPDX-License-Identifier: GPL-3.0-or-later
// A run's typed inputs and its typed result on the wire.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "worker/tasks.h"
#include "worker/wire.h"

namespace sectorama::worker {

std::vector<uint8_t> encodeRunRequest(const RunRequest& request);
Decoded<RunRequest> decodeRunRequest(std::span<const uint8_t> payload);
std::vector<uint8_t> encodeRunOutcome(const RunOutcome& outcome);
Decoded<RunOutcome> decodeRunOutcome(std::span<const uint8_t> payload);

}  // namespace sectorama::worker
