// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/volume_reads.h"

#include <algorithm>

namespace sectorama {

namespace {

// Reads [begin, end) of the volume into `out` (which starts at `base`); a failed read is taken
// again sector by sector and the sectors that still fail are added to `bad`.
void readGap(VolumeBytes& volume, int64_t base, std::span<uint8_t> out, int64_t begin, int64_t end,
             int64_t sectorBytes, std::vector<ByteRange>& bad) {
    auto part = [&](int64_t b, int64_t e) {
        return out.subspan(static_cast<std::size_t>(b - base), static_cast<std::size_t>(e - b));
    };
    if (volume.read(begin, part(begin, end))) return;
    for (int64_t at = begin; at < end;) {
        const int64_t next = std::min(end, (at / sectorBytes + 1) * sectorBytes);
        const std::span<uint8_t> piece = part(at, next);
        if (!volume.read(at, piece)) {
            std::fill(piece.begin(), piece.end(), uint8_t{0});
            bad.push_back({at, next});
        }
        at = next;
    }
}

}  // namespace

std::vector<ByteRange> readAround(VolumeBytes& volume, const UnreadableBytes& unreadable,
                                  int64_t offset, std::span<uint8_t> out, int64_t sectorBytes) {
    const int64_t end = offset + static_cast<int64_t>(out.size());
    std::vector<ByteRange> bad;
    int64_t at = offset;
    auto zero = [&](ByteRange r) {
        std::fill(out.begin() + (r.begin - offset), out.begin() + (r.end - offset), uint8_t{0});
    };
    for (const ByteRange& marked : unreadable.within(offset, end)) {
        if (at < marked.begin) readGap(volume, offset, out, at, marked.begin, sectorBytes, bad);
        zero(marked);
        bad.push_back(marked);
        at = marked.end;
    }
    if (at < end) readGap(volume, offset, out, at, end, sectorBytes, bad);
    return UnreadableBytes(std::move(bad)).ranges();
}

}  // namespace sectorama
