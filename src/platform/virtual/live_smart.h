// SPDX-License-Identifier: GPL-3.0-or-later
// The S.M.A.R.T. replies of a remapping virtual disk: its recording (or, without one, a small
// healthy drive of its own) with the live reallocated and pending counts in the raw values of
// attributes 5 and 197.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/virtual/recorded_smart.h"

namespace sectorama {

inline constexpr uint8_t kReallocatedSectorsId = 5;
inline constexpr uint8_t kPendingSectorsId = 197;

// A healthy drive calling itself `model`: identity, five attributes well above their thresholds.
RecordedReplies builtInReplies(const std::string& model);

// The replies with both live counts added to the raw values the READ DATA sector holds (an
// attribute the table lacks is added in its first empty entry) and its checksum made right again.
// Replies without READ DATA stay as they are.
RecordedReplies withLiveCounts(RecordedReplies replies, uint64_t reallocated, uint64_t pending);

}  // namespace sectorama
