// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_paths.h"

#include <algorithm>

#include "damage/ntfs_names.h"

namespace sectorama {

namespace {

// Deeper than any real tree: NTFS paths end at 32767 characters.
constexpr std::size_t kMaxDepth = 16384;

// True when `reference` names a folder that is (or, unreadable, may be) in use.
bool validParent(const std::vector<NtfsNode>& nodes, uint64_t reference) {
    const uint64_t record = recordOf(reference);
    if (record >= nodes.size()) return false;
    const NtfsNode& parent = nodes[record];
    if (parent.unreadable) return true;
    const uint16_t sequence = sequenceOf(reference);
    return parent.inUse && parent.folder && (sequence == 0 || sequence == parent.sequence);
}

}  // namespace

std::string ntfsPath(const std::vector<NtfsNode>& nodes, uint64_t number,
                     std::vector<std::string>& problems) {
    std::vector<uint64_t> visited;
    std::string prefix;
    uint64_t current = number;
    while (current != kRootRecord) {
        if (std::find(visited.begin(), visited.end(), current) != visited.end() ||
            visited.size() >= kMaxDepth) {
            problems.push_back("the parent references of MFT record " + std::to_string(number) +
                               " form a loop");
            prefix = "<loop>";
            break;
        }
        visited.push_back(current);
        if (current >= nodes.size() || nodes[current].nameRank == 0) {
            prefix = "<record " + std::to_string(current) + ">";
            visited.back() = kRootRecord;  // stands for itself, not for a name
            break;
        }
        if (!validParent(nodes, nodes[current].parent)) {
            prefix = "<orphan>";
            break;
        }
        current = recordOf(nodes[current].parent);
    }
    std::string path = prefix;
    for (auto it = visited.rbegin(); it != visited.rend(); ++it) {
        if (*it == kRootRecord) continue;
        path += '/';
        path += nodes[*it].name;
    }
    return path.empty() ? "/" : path;
}

}  // namespace sectorama
