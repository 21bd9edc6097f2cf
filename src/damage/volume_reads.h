// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a volume's structures around the sectors a rescue map marks as not rescued: those are
// never read (a failing drive may take minutes over each), and a read that fails elsewhere costs
// only its own sectors.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "damage/damage_report.h"

namespace sectorama {

// The longest single read: large enough to read a FAT or a folder's run quickly, small enough
// to hold a few of at once.
inline constexpr int64_t kLargestRead = int64_t{4} << 20;

// Fills `out` from volume byte `offset`, skipping what `unreadable` marks. Returns the parts of
// [offset, offset + out.size()) whose bytes are not to be used: the marked ones and those that
// could not be read (sector by sector, in sectorBytes), sorted and merged; their bytes are zero.
std::vector<ByteRange> readAround(VolumeBytes& volume, const UnreadableBytes& unreadable,
                                  int64_t offset, std::span<uint8_t> out, int64_t sectorBytes);

}  // namespace sectorama
