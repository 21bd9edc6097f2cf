// SPDX-License-Identifier: GPL-3.0-or-later
// Following cluster chains through a FAT with every cluster taken at most once in the whole
// walk, so that a cycle, a cross-link or a folder that points back at its parent ends a chain
// instead of a walk that never ends.
#pragma once

#include <cstdint>
#include <vector>

#include "damage/fat_table.h"

namespace sectorama {

struct ClusterRun {
    uint64_t first = 0;
    uint64_t count = 0;
};

struct Chain {
    enum End {
        Ended,       // an end-of-chain mark
        Free,        // an entry on the way marks its cluster free
        BadMark,     // an entry on the way marks its cluster bad
        OutOfRange,  // a cluster number outside the data area
        Cycle,       // back to a cluster of the same chain
        CrossLink,   // into a cluster that an earlier chain took
        Unknown,     // an entry on the way lies on FAT sectors no copy gives
    } end = Ended;
    uint64_t at = 0;  // the cluster number that ended it (all but Ended)
    std::vector<ClusterRun> runs;
    uint64_t clusters = 0;
};

class ChainWalker {
  public:
    ChainWalker(const FatTable& table, uint64_t endCluster);
    Chain follow(uint64_t first);
    bool taken(uint64_t cluster) const { return cluster < taken_.size() && taken_[cluster]; }

  private:
    const FatTable& table_;
    std::vector<bool> taken_;
};

// "a cycle at cluster 9": what ended a chain, for the problem lines; empty for Ended.
std::string chainEndText(const Chain& chain);

}  // namespace sectorama
