// SPDX-License-Identifier: GPL-3.0-or-later
// A FAT volume's allocation table, read once in large reads: the first FAT, with each sector the
// rescue map marks (or that cannot be read) taken from the same sector of a FAT copy that can
// give it. Entries that no copy gives are unknown.
#pragma once

#include <cstdint>
#include <vector>

#include "damage/damage_report.h"
#include "damage/fat_geometry.h"

namespace sectorama {

// What an entry says comes after a cluster.
struct FatNext {
    enum Kind { Cluster, End, Free, Bad } kind = End;
    uint64_t cluster = 0;  // Cluster: the next one (not checked against the volume)
};

class FatTable {
  public:
    // Reads the table and adds the "FAT" and "FAT copy" lines to `structures`.
    FatTable(VolumeBytes& volume, const UnreadableBytes& unreadable, const FatGeometry& geometry,
             std::vector<StructureDamage>& structures);

    // False when the entry of `cluster` lies on sectors that no copy gives.
    bool known(uint64_t cluster) const;
    uint32_t raw(uint64_t cluster) const;
    FatNext next(uint64_t cluster) const;

  private:
    int bits_ = 32;
    std::vector<uint8_t> table_;
    UnreadableBytes unknown_;  // bytes of table_ that no copy gives
};

}  // namespace sectorama
