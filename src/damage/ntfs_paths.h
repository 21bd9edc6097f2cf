// SPDX-License-Identifier: GPL-3.0-or-later
// What the walk knows of each MFT record, and the full paths built from the parent references.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sectorama {

inline constexpr uint64_t kRootRecord = 5;

struct NtfsNode {
    std::string name;
    uint64_t parent = 0;  // the parent folder's file reference
    uint16_t sequence = 0;
    uint8_t nameRank = 0;  // 0: no name known
    bool inUse = false;
    bool folder = false;
    bool unreadable = false;  // its record could not be read: what is known came from an index
};

// The path of record `number` from the root ("/" for the root itself). A record whose parent is
// no folder in use (or a reused one) is under "<orphan>"; a record with no known name is
// "<record N>"; parents that form a cycle are cut at "<loop>", with a line in `problems`.
std::string ntfsPath(const std::vector<NtfsNode>& nodes, uint64_t number,
                     std::vector<std::string>& problems);

}  // namespace sectorama
