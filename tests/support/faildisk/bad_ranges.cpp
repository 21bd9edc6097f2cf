// SPDX-License-Identifier: GPL-3.0-or-later
#include "bad_ranges.h"

#include <algorithm>

namespace faildisk {

void BadRanges::add(uint64_t begin, uint64_t end) {
    if (begin >= end) return;
    // Swallow every range that touches [begin, end) so the set stays merged.
    auto it = ranges_.upper_bound(begin);
    if (it != ranges_.begin() && std::prev(it)->second >= begin) --it;
    while (it != ranges_.end() && it->first <= end) {
        begin = std::min(begin, it->first);
        end = std::max(end, it->second);
        it = ranges_.erase(it);
    }
    ranges_.emplace(begin, end);
}

void BadRanges::remove(uint64_t begin, uint64_t end) {
    if (begin >= end) return;
    auto it = ranges_.upper_bound(begin);
    if (it != ranges_.begin()) --it;
    while (it != ranges_.end() && it->first < end) {
        const uint64_t first = it->first;
        const uint64_t last = it->second;
        if (last <= begin) {
            ++it;
            continue;
        }
        it = ranges_.erase(it);
        if (first < begin) ranges_.emplace(first, begin);
        if (last > end) ranges_.emplace(end, last);
    }
}

bool BadRanges::overlaps(uint64_t begin, uint64_t end) const {
    if (begin >= end) return false;
    auto it = ranges_.lower_bound(end);  // the first range that starts at or past the end
    if (it == ranges_.begin()) return false;
    return std::prev(it)->second > begin;
}

}  // namespace faildisk
