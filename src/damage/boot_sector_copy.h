// SPDX-License-Identifier: GPL-3.0-or-later
// A volume's boot sector as the report may use it: sector 0 unless the rescue map marks it, else
// FAT32's backup copy (sector 6) when that is readable and still a FAT32 boot sector.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "damage/damage_report.h"

namespace sectorama {

struct UsableBootSector {
    std::array<uint8_t, kBootSectorBytes> bytes{};
    bool fromBackup = false;
};

// nullopt when neither can be used; `structures` gets the "boot sector" line when sector 0 is
// unreadable.
std::optional<UsableBootSector> usableBootSector(VolumeBytes& volume,
                                                 const UnreadableBytes& unreadable,
                                                 std::vector<StructureDamage>& structures);

}  // namespace sectorama
