// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/cluster_map.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/volume/map_reads.h"

namespace sectorama {

namespace {

// Header bytes of the system's reply (StartingLcn, BitmapSize) that the record's size counts.
constexpr uint64_t kReplyHeaderBytes = 16;

// Counts eight bytes at a time by copying them into a 64-bit word for one popcount, then counts
// the rest byte by byte; with count 11, one word covers bytes 0 to 7 and three single bytes
// follow.
uint64_t setBits(const uint8_t* bytes, uint64_t count) {
    uint64_t total = 0;
    uint64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, sizeof word);
        total += static_cast<uint64_t>(std::popcount(word));
    }
    for (; i < count; ++i) total += static_cast<uint64_t>(std::popcount(bytes[i]));
    return total;
}

// f is the used share of the column; with used 0, free 255 and f 0.5 the sum is 127.5, which
// nearbyint in the default rounding mode takes to the even 128.
uint8_t blendChannel(uint8_t used, uint8_t free, float f) {
    const float rest = 1.0f - f;
    return static_cast<uint8_t>(
        std::nearbyint(static_cast<double>(used) * f + static_cast<double>(free) * rest));
}

}  // namespace

// With T = 1000 clusters, N = 125 + 17 = 142: 16 bytes for the reply header and 126 for the
// bitmap, one more than the 125 it needs.
uint64_t bitmapBufferBytes(uint64_t totalClusters) {
    return totalClusters / 8 + 17;
}

std::optional<BitmapRecord> bitmapRecord(const VolumeBitmap& bitmap, uint64_t totalClusters) {
    const uint64_t n = bitmapBufferBytes(totalClusters);
    // n is at least 17, so the subtraction cannot wrap.
    if (bitmap.bytes.size() > n - kReplyHeaderBytes) return std::nullopt;
    // A bitmap shorter than the cluster count needs means the two answers disagree; refusing it
    // also keeps a wild count from sizing the buffer.
    if (bitmap.bytes.size() < (totalClusters + 7) / 8) return std::nullopt;
    // The buffer is zero-filled to N and the bitmap copied to its front, so every byte after the
    // bitmap reads as free clusters.
    BitmapRecord record{bitmap.startingLcn, bitmap.bitmapSize, std::vector<uint8_t>(n, 0)};
    std::copy(bitmap.bytes.begin(), bitmap.bytes.end(), record.Buffer.begin());
    return record;
}

// A k outside 1 to 8 gives false rather than shifting out of range.
bool bitIsSet(uint8_t byte, int k) {
    return k >= 1 && k <= 8 && ((byte >> (k - 1)) & 1) != 0;
}

Rgb blendColor(Rgb used, Rgb free, float f) {
    return {blendChannel(used.red, free.red, f), blendChannel(used.green, free.green, f),
            blendChannel(used.blue, free.blue, f)};
}

// With N = 1000 and W = 453, B = 2: the columns cover 906 bytes and the last 94 are not drawn or
// counted in usedClusters.
BitmapScan scanBitmap(const BitmapRecord& record, ClusterMap& map) {
    const uint64_t n = record.Buffer.size();
    const uint64_t w = map.width;
    const uint64_t b = w == 0 ? 0 : n / w;
    BitmapScan scan;
    ClusterUsage& usage = scan.usage;
    usage.bitmapBytes = n;
    usage.units = w;
    usage.bytesPerUnit = b;
    usage.calculatedClusters = n * 8;
    map.columns.assign(w, kFreeColour);
    ++map.redrawn;
    for (uint64_t i = 0; i < w && b != 0; ++i) {
        const uint64_t u = setBits(record.Buffer.data() + i * b, b);
        // Stays 0 when no column has a set bit, so an empty map and a map used only in column 0
        // both give L = 0.
        if (u > 0) usage.lastUsedUnit = i;
        usage.usedClusters += u;
        const auto f = static_cast<float>(static_cast<double>(u) / static_cast<double>(b * 8));
        map.columns[i] = blendColor(kUsedColour, kFreeColour, f);
    }
    // L is the first cluster of the last used column: with B = 2 and last unit 10, L = 160.
    usage.lastFilledCluster = b * usage.lastUsedUnit * 8;
    // Taken from the whole buffer, not the columns, so used clusters in the unscanned tail still
    // reach the truncated image.
    scan.usedClustersEnd = usedClustersEnd(record.Buffer);
    return scan;
}

}  // namespace sectorama
