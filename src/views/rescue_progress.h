// SPDX-License-Identifier: GPL-3.0-or-later
// What a rescue is doing, for whoever watches a run: the pass, how far it got, the bad areas found
// so far and how long ago a read last brought data.
#pragma once

#include <cstdint>

namespace sectorama {

enum class RescuePass {
    Copying,   // the sweeps that read at full size, skipping past bad areas
    Trimming,  // the edges of each failed stretch, sector by sector
    Scraping,  // what trimming left, sector by sector
    Retrying,  // the unreadable sectors once more
};

struct RescueProgress {
    RescuePass pass = RescuePass::Copying;
    int retry = 0;            // Retrying: which of the retry passes, from 1
    uint64_t doneBytes = 0;   // of what this pass has to go over
    uint64_t totalBytes = 0;  // 0 while the first sweep runs (its bar is the run's own)
    uint64_t badBytes = 0;    // tried and not read so far
    int64_t secondsSinceGoodRead = 0;
};

}  // namespace sectorama
