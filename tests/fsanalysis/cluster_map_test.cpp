// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/cluster_map.h"

#include <gtest/gtest.h>

#include <random>

namespace sectorama {
namespace {

// A bitmap of `totalClusters` clusters with the given clusters used.
VolumeBitmap bitmapOf(uint64_t totalClusters, const std::vector<uint64_t>& used, uint8_t fill = 0) {
    // Cluster c is bit c % 8 of byte c / 8, least significant bit first. `fill` is written into
    // every byte first, so a fill of 0xFF also sets the padding bits past `totalClusters` in the
    // last byte.
    VolumeBitmap b;
    b.bitmapSize = static_cast<int64_t>(totalClusters);
    b.bytes.assign((totalClusters + 7) / 8, fill);
    for (uint64_t c : used) b.bytes[c / 8] = static_cast<uint8_t>(b.bytes[c / 8] | (1u << (c % 8)));
    return b;
}

struct ScanCase {
    const char* name;
    VolumeBitmap bitmap;
    uint64_t totalClusters;
    uint64_t width;
    // N, W, B, last used unit, calculated clusters, L, used clusters, used-cluster end
    std::vector<uint64_t> fields;
    std::vector<std::pair<uint64_t, Rgb>> columns;  // spot checks
};

TEST(ScanBitmap, WritesTheRecordAndTheMap) {
    const Rgb half{128, 0, 255};
    // First case, worked: N = 1,000,000 / 8 + 17 = 125017 bytes, B = 125017 / 453 = 275, so 275 ×
    // 453 = 124575 bytes are scanned and 442 are not. Used = 124575 × 8 = 996600, calculated = N ×
    // 8 = 1000136, and L = 452 × 275 × 8 = 994400, the first cluster of the last used column.
    const ScanCase cases[] = {
        {"all used, T = 1,000,000: the last 442 bytes are not scanned",
         bitmapOf(1000000, {}, 0xFF),
         1000000,
         453,
         {125017, 453, 275, 452, 1000136, 994400, 996600, 1000000},
         {{0, kUsedColour}, {452, kUsedColour}}},
        {"0x0F bytes: half of every column",
         bitmapOf(14496, {}, 0x0F),
         14496,
         453,
         {1829, 453, 4, 452, 14632, 14464, 7248, 14492},
         {{0, half}, {452, half}}},
        {"nothing used",
         bitmapOf(1000000, {}),
         1000000,
         453,
         {125017, 453, 275, 0, 1000136, 0, 0, 0},
         {{0, kFreeColour}, {452, kFreeColour}}},
        {"the last used cluster lies inside the last used column",
         bitmapOf(1000000, {5, 23234}),
         1000000,
         453,
         {125017, 453, 275, 10, 1000136, 22000, 2, 23235},
         {{10, Rgb{255, 0, 255}}, {11, kFreeColour}}},
        {"used clusters only in the unscanned tail",
         bitmapOf(1000000, {999999}),
         1000000,
         453,
         {125017, 453, 275, 0, 1000136, 0, 0, 1000000},
         {{0, kFreeColour}}},
        {"fewer bytes than columns: B = 0, all free",
         bitmapOf(100, {0, 99}),
         100,
         453,
         {29, 453, 0, 0, 232, 0, 0, 100},
         {{0, kFreeColour}, {452, kFreeColour}}},
        {"W = N scans every byte",
         bitmapOf(1000, {}, 0xFF),
         1000,
         142,
         {142, 142, 1, 124, 1136, 992, 1000, 1000},
         {{124, kUsedColour}, {125, kFreeColour}}},
    };
    // In the fourth case, cluster 23234 sits in byte 2904, and 2904 / 275 puts it in column 10, so
    // L = 10 × 275 × 8 = 22000 and the end is 23234 + 1; in the W = N case the 17 zero bytes after
    // the bitmap make column 124 the last used one.
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = bitmapRecord(c.bitmap, c.totalClusters);
        ASSERT_TRUE(record);
        ClusterMap map;
        map.width = c.width;
        const BitmapScan scan = scanBitmap(*record, map);
        const ClusterUsage& u = scan.usage;
        EXPECT_EQ((std::vector<uint64_t>{u.bitmapBytes, u.units, u.bytesPerUnit, u.lastUsedUnit,
                                         u.calculatedClusters, u.lastFilledCluster, u.usedClusters,
                                         scan.usedClustersEnd}),
                  c.fields);
        EXPECT_EQ(u.clusters, 0u) << "the volume's count is the analysis's";
        EXPECT_EQ(map.redrawn, 1u);
        ASSERT_EQ(map.columns.size(), c.width);
        for (const auto& [column, colour] : c.columns) {
            const Rgb got = map.columns[column];
            EXPECT_EQ(got, colour) << "column " << column << " is " << int(got.red) << ","
                                   << int(got.green) << "," << int(got.blue);
        }
    }
}

// The used count, by the definition: 0 for a byte 0, 8 for 255, otherwise bit by bit.
uint64_t usedByDefinition(const std::vector<uint8_t>& buffer, uint64_t width) {
    // Only the first b × width bytes are counted, with b = size / width, the same bytes the scan
    // reads; the tail past them is ignored.
    const uint64_t b = buffer.size() / width;
    uint64_t used = 0;
    for (uint64_t j = 0; j < b * width; ++j) {
        if (buffer[j] == 255) {
            used += 8;
        } else if (buffer[j] != 0) {
            for (int k = 1; k <= 8; ++k) used += bitIsSet(buffer[j], k) ? 1u : 0u;
        }
    }
    return used;
}

TEST(ScanBitmap, CountsWhatTheBitByBitDefinitionCounts) {
    // The fixed seed makes all 50 rounds repeat exactly on every run.
    std::mt19937 gen(7);
    for (int round = 0; round < 50; ++round) {
        const uint64_t total = 1 + gen() % 200000;
        VolumeBitmap bitmap = bitmapOf(total, {});
        for (uint8_t& byte : bitmap.bytes)
            byte = static_cast<uint8_t>(gen() % 3 == 0 ? 0 : gen() % 3 == 0 ? 255 : gen());
        // Clears the padding bits past `total`, so the last byte holds no clusters that do not
        // exist.
        if (total % 8 != 0) bitmap.bytes.back() &= static_cast<uint8_t>((1u << (total % 8)) - 1);
        const auto record = bitmapRecord(bitmap, total);
        ASSERT_TRUE(record);
        ClusterMap map;
        // A width from 1 to the buffer size keeps at least one byte per column.
        map.width = 1 + gen() % record->Buffer.size();
        const BitmapScan scan = scanBitmap(*record, map);
        EXPECT_EQ(scan.usage.usedClusters, usedByDefinition(record->Buffer, map.width))
            << "T " << total << " W " << map.width;
    }
}

TEST(BitmapRecord, HoldsTheBitmapThenZerosAndRefusesWhatDoesNotFit) {
    const auto record = bitmapRecord(bitmapOf(20, {0, 19}), 20);
    ASSERT_TRUE(record);
    // 20 clusters give 20 / 8 + 17 = 19 bytes: the 3 bitmap bytes (cluster 0 is 0x01 in byte 0,
    // cluster 19 is 0x08 in byte 2) followed by zeros.
    EXPECT_EQ(record->Buffer, (std::vector<uint8_t>{0x01, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record->bitmapSize, 20);
    EXPECT_FALSE(bitmapRecord(bitmapOf(20, {}), 0))
        << "a failed cluster count leaves no room: the call fails";
    EXPECT_FALSE(bitmapRecord(bitmapOf(20, {}), 1u << 30)) << "a count far past the bitmap";
}

TEST(BlendColor, MixesEachChannelRoundingHalvesToEven) {
    struct Case {
        Rgb used;
        Rgb free;
        float f;
        Rgb mixed;
    };
    for (const Case& c :
         {Case{kUsedColour, kFreeColour, 1.0f, kUsedColour},
          Case{kUsedColour, kFreeColour, 0.0f, kFreeColour},
          Case{kUsedColour, kFreeColour, 0.5f, Rgb{128, 0, 255}},
          Case{Rgb{0, 1, 3}, Rgb{5, 2, 4}, 0.5f, Rgb{2, 2, 4}},  // 2.5 -> 2, 1.5 -> 2, 3.5 -> 4
          Case{kUsedColour, kFreeColour, 0.25f, Rgb{191, 0, 255}}}) {
        EXPECT_EQ(blendColor(c.used, c.free, c.f), c.mixed) << c.f;
    }
}

}  // namespace
}  // namespace sectorama
