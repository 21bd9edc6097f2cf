// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/map_unreadable.h"

#include <algorithm>
#include <vector>

namespace sectorama {

VolumeUnreadable unreadableOnVolume(const RescueMap& map, int64_t volumeOffset,
                                    int64_t volumeBytes) {
    const auto begin = static_cast<uint64_t>(std::max<int64_t>(volumeOffset, 0));
    const uint64_t end = begin + static_cast<uint64_t>(std::max<int64_t>(volumeBytes, 0));
    const uint64_t mapBegin = map.areas.empty() ? 0 : map.areas.front().positionBytes;
    const uint64_t mapEnd = map.areas.empty() ? 0 : map.areas.back().endBytes();
    if (map.areas.empty() || mapBegin > begin || mapEnd < end) {
        return {std::nullopt, "the map covers bytes " + std::to_string(mapBegin) + " to " +
                                  std::to_string(mapEnd) + ", not the volume's bytes " +
                                  std::to_string(begin) + " to " + std::to_string(end)};
    }
    std::vector<ByteRange> ranges;
    for (const MapArea& area : map.areas) {
        if (area.status == AreaStatus::Finished) continue;
        const uint64_t from = std::max(area.positionBytes, begin);
        const uint64_t to = std::min(area.endBytes(), end);
        if (from < to)
            ranges.push_back(
                {static_cast<int64_t>(from - begin), static_cast<int64_t>(to - begin)});
    }
    return {UnreadableBytes(std::move(ranges)), {}};
}

}  // namespace sectorama
