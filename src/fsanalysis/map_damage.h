// SPDX-License-Identifier: GPL-3.0-or-later
// Unreadable sectors in the allocation map of an analysed volume (its FAT in every copy, or NTFS's
// $Bitmap): what they cost the analysis and a truncated image, and the lines that say so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fsanalysis/boot_sector_decoders.h"
#include "platform/types.h"

namespace sectorama {

struct MapDamage {
    UnreadableMap map;  // the unreadable sectors and the clusters counted as used for them
    // The truncated count the map's readable parts alone would give, in 512-byte sectors; nullopt
    // until the boot sector was decoded.
    std::optional<int64_t> readableTruncatedSectors;
    bool operator==(const MapDamage&) const = default;
};

// The analysis's line: how many map sectors could not be read and that the clusters they
// describe count as used. `kind` names the map (NTFS: $Bitmap; otherwise the FAT).
std::string mapDamageLine(const MapDamage& damage, std::optional<VolumeKind> kind);

// The image creation's line when a truncated image of truncatedSectors is longer than the readable
// map alone would make it: by how much, and why. nullopt when it is no longer, or the readable
// count is not known.
std::optional<std::string> longerTruncatedImageLine(const MapDamage& damage,
                                                    std::optional<VolumeKind> kind,
                                                    int64_t truncatedSectors);

}  // namespace sectorama
