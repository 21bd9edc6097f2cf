// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a volume's allocation map (its FAT, or NTFS's $Bitmap) on a failing disk: in large
// reads, with only a read that fails taken again sector by sector, so that an unreadable sector
// costs only itself; and the clusters that unreadable map sectors describe, counted as used.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/types.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

// Reads out.size() bytes at byteOffset in one read. When fewer arrive, what did not arrive is read
// again one sector (sectorBytes) at a time. Returns the sectors that could not be read, as indices
// in sectorBytes from byteOffset, ascending; their bytes in `out` are zero. A part-sector at the
// end of `out` counts as a sector.
std::vector<uint64_t> readMapSectors(const VolumeReader& read, uint64_t byteOffset,
                                     std::span<uint8_t> out, uint32_t sectorBytes);

// Clusters 0 through the last set bit of a bitmap (last used + 1); 0 when none is set.
uint64_t usedClustersEnd(std::span<const uint8_t> bitmapBytes);

// The unreadable map sectors met while a map is read, in ascending order of the clusters they
// describe, and what they cost once the readable parts are in the bitmap.
class UnreadableClusters {
  public:
    // One unreadable map sector, describing clusters [first, end) (empty when it describes none).
    void addSector(uint64_t first, uint64_t end);
    // Sets the described clusters in the bitmap and writes the counts into bitmap.unreadable;
    // call once, after every readable part is in.
    void markUsed(VolumeBitmap& bitmap) const;

  private:
    struct Range {
        uint64_t first = 0;
        uint64_t end = 0;
    };
    std::vector<Range> ranges_;  // merged where they touch, as FAT12 sectors share an entry
    uint64_t sectors_ = 0;
};

}  // namespace sectorama
