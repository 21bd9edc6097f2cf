// SPDX-License-Identifier: GPL-3.0-or-later
// A rescue map's areas that were not rescued (not tried, not trimmed, not scraped, bad), as the
// unreadable bytes of the volume that lies at an offset of what the map covers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "damage/damage_report.h"
#include "rescue/rescue_map.h"

namespace sectorama {

struct VolumeUnreadable {
    std::optional<UnreadableBytes> bytes;
    std::string problem;  // when the map does not cover the whole volume
};

// The volume is bytes [volumeOffset, volumeOffset + volumeBytes) of what the map covers.
VolumeUnreadable unreadableOnVolume(const RescueMap& map, int64_t volumeOffset,
                                    int64_t volumeBytes);

}  // namespace sectorama
