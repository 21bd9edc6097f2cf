// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/rescue_counts.h"

#include <algorithm>

#include "transfer/transfer_engine.h"

namespace sectorama {

UnreadCounts unreadCounts(const RescueMap& map, const TransferPlan& plan) {
    UnreadCounts counts;
    const auto blockBytes = static_cast<uint64_t>(plan.blockBytes());
    // Blocks count from 1. A remainder of restSectors adds one last block, numbered plan.blocks +
    // 1.
    const auto lastBlock = plan.blocks + (plan.restSectors > 0 ? 1 : 0);
    int64_t counted = 0;  // the highest block counted so far
    for (const MapArea& area : map.areas) {
        if (area.status != AreaStatus::NonTrimmed && area.status != AreaStatus::NonScraped &&
            area.status != AreaStatus::BadSector)
            continue;
        counts.unreadableSectors +=
            static_cast<int64_t>((area.sizeBytes + kSectorBytes - 1) / kSectorBytes);
        // With no block size or no blocks, only sectors are counted, and nothing is divided by
        // zero.
        if (blockBytes == 0 || lastBlock == 0) continue;
        const int64_t first =
            std::min(static_cast<int64_t>(area.positionBytes / blockBytes) + 1, lastBlock);
        const int64_t last =
            std::min(static_cast<int64_t>((area.endBytes() - 1) / blockBytes) + 1, lastBlock);
        // first and last are the 1-based blocks the area touches, capped at lastBlock. counted
        // keeps a block shared with the area before from counting twice. For example, with
        // blockBytes 1 MiB, areas [0.5, 1.5) and [1.2, 2) MiB touch blocks 1..2 (adds 2) and 2..2
        // (adds 0).
        counts.blocksNotRead += std::max<int64_t>(0, last - std::max(first - 1, counted));
        counted = std::max(counted, last);
        counts.lastErrorBlock = counted;
    }
    return counts;
}

}  // namespace sectorama
