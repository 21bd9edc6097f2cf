// SPDX-License-Identifier: GPL-3.0-or-later
// The counts a run's closing lines give, taken from its rescue map once every pass is over: a
// block with at least one sector that was not read counts once, whatever pass found it.
#pragma once

#include <cstdint>

#include "rescue/rescue_map.h"

namespace sectorama {

struct TransferPlan;

struct UnreadCounts {
    int64_t blocksNotRead = 0;      // the remainder counting as one block after the others
    int64_t lastErrorBlock = 0;     // from 1; the remainder is plan.blocks + 1; 0 when none
    int64_t unreadableSectors = 0;  // 512-byte sectors tried and not read
};

// Counts the areas tried and not read (non-trimmed, non-scraped, bad sectors); what was never
// tried (after an abort) counts as nothing.
UnreadCounts unreadCounts(const RescueMap& map, const TransferPlan& plan);

}  // namespace sectorama
