// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "damage/damage_report.h"

namespace sectorama {

UnreadableBytes::UnreadableBytes(std::vector<ByteRange> ranges) {
    std::erase_if(ranges, [](const ByteRange& r) { return r.end <= r.begin; });
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    for (const ByteRange& r : ranges) {
        if (!ranges_.empty() && r.begin <= ranges_.back().end) {
            ranges_.back().end = std::max(ranges_.back().end, r.end);
        } else {
            ranges_.push_back(r);
        }
    }
}

std::vector<ByteRange> UnreadableBytes::within(int64_t begin, int64_t end) const {
    std::vector<ByteRange> out;
    // The first range that ends after begin.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), begin,
                               [](int64_t value, const ByteRange& r) { return value < r.end; });
    for (; it != ranges_.end() && it->begin < end; ++it) {
        out.push_back({std::max(it->begin, begin), std::min(it->end, end)});
    }
    return out;
}

bool UnreadableBytes::any(int64_t begin, int64_t end) const {
    if (end <= begin) {
        return false;
    }
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), begin,
                               [](int64_t value, const ByteRange& r) { return value < r.end; });
    return it != ranges_.end() && it->begin < end;
}

int64_t UnreadableBytes::total() const {
    int64_t sum = 0;
    for (const ByteRange& r : ranges_) {
        sum += r.size();
    }
    return sum;
}

}  // namespace sectorama
