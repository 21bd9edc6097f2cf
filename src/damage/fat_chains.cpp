// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/fat_chains.h"

#include <algorithm>
#include <string>

namespace sectorama {

namespace {

bool inRuns(const std::vector<ClusterRun>& runs, uint64_t cluster) {
    return std::any_of(runs.begin(), runs.end(), [&](const ClusterRun& r) {
        return cluster >= r.first && cluster - r.first < r.count;
    });
}

}  // namespace

ChainWalker::ChainWalker(const FatTable& table, uint64_t endCluster)
    : table_(table), taken_(endCluster, false) {}

Chain ChainWalker::follow(uint64_t first) {
    Chain chain;
    uint64_t cluster = first;
    for (;;) {
        if (cluster < 2 || cluster >= taken_.size()) {
            chain.end = Chain::OutOfRange;
            break;
        }
        if (taken_[cluster]) {
            chain.end = inRuns(chain.runs, cluster) ? Chain::Cycle : Chain::CrossLink;
            break;
        }
        taken_[cluster] = true;
        if (!chain.runs.empty() && chain.runs.back().first + chain.runs.back().count == cluster) {
            ++chain.runs.back().count;
        } else {
            chain.runs.push_back({cluster, 1});
        }
        ++chain.clusters;
        if (!table_.known(cluster)) {
            chain.end = Chain::Unknown;
            break;
        }
        const FatNext next = table_.next(cluster);
        if (next.kind == FatNext::Cluster) {
            cluster = next.cluster;
            continue;
        }
        chain.end = next.kind == FatNext::End    ? Chain::Ended
                    : next.kind == FatNext::Free ? Chain::Free
                                                 : Chain::BadMark;
        break;
    }
    chain.at = chain.end == Chain::Ended ? 0 : cluster;
    return chain;
}

std::string chainEndText(const Chain& chain) {
    const std::string at = std::to_string(chain.at);
    switch (chain.end) {
        case Chain::Ended:
            return {};
        case Chain::Free:
            return "its cluster chain runs into cluster " + at + ", which the FAT marks free";
        case Chain::BadMark:
            return "its cluster chain runs into cluster " + at + ", which the FAT marks bad";
        case Chain::OutOfRange:
            return "its cluster chain names cluster " + at + ", past the volume's data area";
        case Chain::Cycle:
            return "its cluster chain loops back to its own cluster " + at;
        case Chain::CrossLink:
            return "its cluster chain runs into cluster " + at +
                   ", which an entry met earlier already uses (cross-linked)";
        case Chain::Unknown:
            return "its cluster chain passes cluster " + at +
                   ", whose FAT entry no copy of the FAT gives";
    }
    return {};
}

}  // namespace sectorama
