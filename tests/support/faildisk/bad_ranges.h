// SPDX-License-Identifier: GPL-3.0-or-later
// The byte ranges of the served disk that fail to read: disjoint, merged, end exclusive.
#pragma once

#include <cstdint>
#include <map>

namespace faildisk {

class BadRanges {
  public:
    void add(uint64_t begin, uint64_t end);
    void remove(uint64_t begin, uint64_t end);
    bool overlaps(uint64_t begin, uint64_t end) const;
    bool empty() const { return ranges_.empty(); }

  private:
    std::map<uint64_t, uint64_t> ranges_;  // begin -> end
};

}  // namespace faildisk
