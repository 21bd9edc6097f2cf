// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volume/map_reads.h"

#include <algorithm>
#include <bit>

namespace sectorama {

namespace {

// Sets bits [first, end) of the bitmap, whole bytes at a time where it can.
void setBits(std::vector<uint8_t>& bytes, uint64_t first, uint64_t end) {
    // Bits past the vector's end are dropped, so a range reaching past the last cluster cannot
    // write out of bounds.
    end = std::min<uint64_t>(end, uint64_t{bytes.size()} * 8);
    while (first < end && first % 8 != 0) {
        bytes[first / 8] = static_cast<uint8_t>(bytes[first / 8] | (1u << (first % 8)));
        ++first;
    }
    // Example: first 5 and end 27 over 4 bytes sets bits 5 to 7 one at a time, fills bytes 1 and 2
    // with 0xFF, then sets bits 24 to 26 in the loop below.
    const uint64_t wholeEnd = end - end % 8;
    if (first < wholeEnd) {
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(first / 8),
                  bytes.begin() + static_cast<std::ptrdiff_t>(wholeEnd / 8), uint8_t{0xFF});
        first = wholeEnd;
    }
    for (; first < end; ++first)
        bytes[first / 8] = static_cast<uint8_t>(bytes[first / 8] | (1u << (first % 8)));
}

}  // namespace

std::vector<uint64_t> readMapSectors(const VolumeReader& read, uint64_t byteOffset,
                                     std::span<uint8_t> out, uint32_t sectorBytes) {
    const std::size_t arrived = read(byteOffset, out);
    if (arrived >= out.size()) return {};
    std::vector<uint64_t> unreadable;
    // Starts at the sector holding the first missing byte and reads that sector again whole: with
    // 512-byte sectors and 1300 bytes arrived, the first retry is at 1024, which is sector 2.
    for (uint64_t at = arrived - arrived % sectorBytes; at < out.size(); at += sectorBytes) {
        const std::span<uint8_t> sector =
            out.subspan(static_cast<std::size_t>(at),
                        static_cast<std::size_t>(std::min<uint64_t>(sectorBytes, out.size() - at)));
        if (read(byteOffset + at, sector) >= sector.size()) continue;
        // Zeroed so that a failed read leaves no stale bytes to be taken as map data.
        std::fill(sector.begin(), sector.end(), uint8_t{0});
        unreadable.push_back(at / sectorBytes);
    }
    return unreadable;
}

uint64_t usedClustersEnd(std::span<const uint8_t> bitmapBytes) {
    for (uint64_t j = bitmapBytes.size(); j > 0; --j) {
        // A last non-zero byte of 0x05 at index j - 1 gives 8 * (j - 1) + 3.
        if (const uint8_t b = bitmapBytes[j - 1]; b != 0)
            return 8 * (j - 1) + static_cast<uint64_t>(std::bit_width(b));
    }
    return 0;
}

void UnreadableClusters::addSector(uint64_t first, uint64_t end) {
    ++sectors_;
    if (first >= end) return;
    // Merging relies on sectors arriving in ascending cluster order; touching ranges merge, so a
    // cluster that two sectors share is counted once.
    if (!ranges_.empty() && first <= ranges_.back().end) {
        ranges_.back().end = std::max(ranges_.back().end, end);
        return;
    }
    ranges_.push_back({first, end});
}

void UnreadableClusters::markUsed(VolumeBitmap& bitmap) const {
    bitmap.unreadable = {};
    if (sectors_ == 0) return;
    bitmap.unreadable.sectors = sectors_;
    // Taken before the unreadable ranges are set, so it reflects only what the readable sectors
    // showed.
    bitmap.unreadable.readableUsedEnd = usedClustersEnd(bitmap.bytes);
    for (const Range& r : ranges_) {
        setBits(bitmap.bytes, r.first, r.end);
        bitmap.unreadable.clusters += r.end - r.first;
    }
}

}  // namespace sectorama
