// SPDX-License-Identifier: GPL-3.0-or-later
// What every part of the NTFS walk reads from: the volume, its boot sector's layout, and which of
// its bytes the map marks as unreadable (whose contents are never trusted).
#pragma once

#include <cstdint>

#include "damage/damage_report.h"
#include "platform/volume/ntfs_volume.h"

namespace sectorama {

struct NtfsContext {
    VolumeBytes& volume;
    const UnreadableBytes& unreadable;
    NtfsLayout layout;
    int64_t clusterBytes() const { return static_cast<int64_t>(layout.clusterBytes()); }
    int64_t recordBytes() const { return layout.recordBytes; }
};

}  // namespace sectorama
