// SPDX-License-Identifier: GPL-3.0-or-later
// Allocation maps with unreadable sectors, read from real volumes in memory: a FAT sector lost in
// one copy comes from the next; one lost in every copy, or a lost $Bitmap sector, counts the
// clusters it describes as used; what locates the map must still be readable. The reads are
// large, and only a read that failed is repeated sector by sector.
#include <gtest/gtest.h>

#include <set>

#include "platform/volume/fat_volume.h"
#include "platform/volume/le_fields.h"
#include "platform/volume/map_reads.h"
#include "platform/volume/volume_usage.h"
#include "support/temp_dir.h"
#include "volume_fixtures.h"

namespace sectorama {
namespace {

constexpr uint64_t kSector = 512;

// A volume in memory whose listed 512-byte sectors cannot be read. Like a direct read on a
// failing disk, a read that touches one brings nothing at all. Records the size of every read.
struct FailingVolume {
    std::vector<uint8_t> bytes;
    std::set<uint64_t> unreadable;
    std::vector<std::size_t> reads;

    VolumeReader reader() {
        return [this](uint64_t offset, std::span<uint8_t> buf) -> std::size_t {
            reads.push_back(buf.size());
            if (offset >= bytes.size() || buf.empty()) return 0;
            const std::size_t n =
                static_cast<std::size_t>(std::min<uint64_t>(buf.size(), bytes.size() - offset));
            const auto hit = unreadable.lower_bound(offset / kSector);
            if (hit != unreadable.end() && *hit * kSector < offset + n) return 0;
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, buf.begin());
            return n;
        };
    }
    std::optional<VolumeBitmap> bitmap() { return readVolumeBitmap(reader(), bytes.size()); }
    // The 512-byte sectors of [byteOffset, byteOffset + byteCount).
    void lose(uint64_t byteOffset, uint64_t byteCount) {
        for (uint64_t s = byteOffset / kSector; s * kSector < byteOffset + byteCount; ++s)
            unreadable.insert(s);
    }
};

std::optional<std::vector<uint8_t>> volumeImage(const test::RealVolume& v, std::string& skip) {
    skip = test::missingToolFor(v);
    if (!skip.empty()) return std::nullopt;
    test::TempDir dir;
    const auto image = dir / "volume.img";
    if (const std::string problem = test::makeVolume(image, v); !problem.empty()) {
        ADD_FAILURE() << problem;
        return std::nullopt;
    }
    return test::loadFile(image);
}

bool bitSet(const std::vector<uint8_t>& bytes, uint64_t bit) {
    return (bytes[bit / 8] >> (bit % 8) & 1) != 0;
}

// The bitmap of the damaged volume holds the whole one's bits, and every cluster from `first`
// for `count` as used; outside those it is the whole one's.
void expectCountedAsUsed(const VolumeBitmap& damaged, const VolumeBitmap& whole, uint64_t first,
                         uint64_t count) {
    ASSERT_EQ(damaged.bytes.size(), whole.bytes.size());
    uint64_t differing = 0;
    for (uint64_t c = 0; c < static_cast<uint64_t>(whole.bitmapSize); ++c) {
        const bool described = c >= first && c < first + count;
        if (described) {
            EXPECT_TRUE(bitSet(damaged.bytes, c)) << "cluster " << c;
        } else if (bitSet(damaged.bytes, c) != bitSet(whole.bytes, c) && ++differing < 5) {
            ADD_FAILURE() << "cluster " << c << " changed though no unreadable sector describes it";
        }
    }
    EXPECT_EQ(damaged.unreadable.clusters, count);
    EXPECT_GE(usedClustersEnd(damaged.bytes), usedClustersEnd(whole.bytes));
}

const std::vector<test::FillStep> kNoFiles;

// FAT volumes of every entry size and of 4096-byte sectors. `perSector`: the clusters whose
// entries have bits in one sector of the FAT past its first (a 12-bit entry can lie across two
// sectors, so each of those counts it).
struct FatCase {
    test::RealVolume volume;
    uint64_t perSector;
};

const FatCase kFatCases[] = {
    {{"Fat12", false, 12, 4096, {}, &test::kFragmentedFill, "FAT", 16}, 342},
    {{"Fat16", false, 16, 16384, {}, &test::kFragmentedFill, "FAT", 16}, 256},
    {{"Fat32", false, 32, 40000, {"-s", "1"}, &test::kFragmentedFill, "FAT32", 21}, 128},
    {{"Fat16ThreeCopies", false, 16, 16384, {"-f", "3"}, &test::kFragmentedFill, "FAT", 16}, 256},
    {{"Fat16Sectors4096",
      false,
      16,
      65536,
      {"-S", "4096", "-s", "1"},
      &test::kFragmentedFill,
      "FAT",
      16},
     2048},
};

class FatWithUnreadableSectors : public ::testing::TestWithParam<FatCase> {};

TEST_P(FatWithUnreadableSectors, TakeThemFromTheNextCopyOrCountTheirClustersAsUsed) {
    const FatCase& c = GetParam();
    std::string skip;
    const auto image = volumeImage(c.volume, skip);
    if (!image) GTEST_SKIP() << skip;
    const auto layout = fatLayout(std::span(*image).first(512));
    ASSERT_TRUE(layout);
    const uint64_t sectorBytes = layout->bytesPerSector;
    const uint64_t fatBytes = layout->sectorsPerFat * sectorBytes;
    const auto fat = [&](uint64_t copy) {
        return layout->reservedSectors * sectorBytes + copy * fatBytes;
    };

    FailingVolume whole{*image, {}, {}};
    const auto truth = whole.bitmap();
    ASSERT_TRUE(truth);
    ASSERT_FALSE(truth->unreadable.any());

    {
        SCOPED_TRACE("the first FAT's first sectors and one in its middle");
        FailingVolume v{*image, {}, {}};
        v.lose(fat(0), 2 * sectorBytes);
        v.lose(fat(0) + 5 * sectorBytes, 1);
        const auto bitmap = v.bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->bytes, truth->bytes);
        EXPECT_EQ(bitmap->unreadable, UnreadableMap{});
    }
    {
        SCOPED_TRACE("the same sector in every copy but the last");
        FailingVolume v{*image, {}, {}};
        for (uint64_t copy = 0; copy + 1 < layout->fatCount; ++copy)
            v.lose(fat(copy) + sectorBytes, sectorBytes);
        const auto bitmap = v.bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->bytes, truth->bytes);
    }
    {
        SCOPED_TRACE("sector 1 of the FAT in every copy");
        FailingVolume v{*image, {}, {}};
        for (uint64_t copy = 0; copy < layout->fatCount; ++copy)
            v.lose(fat(copy) + sectorBytes, sectorBytes);
        const auto bitmap = v.bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->unreadable.sectors, 1u);
        // Sector 1 starts with the entry of cluster sectorBytes * 8 / bits (from 2), or with the
        // second half of the one before it.
        const uint64_t firstEntry = sectorBytes * 8 / static_cast<uint64_t>(layout->entryBits);
        expectCountedAsUsed(*bitmap, *truth, firstEntry - 2, c.perSector);
        EXPECT_LE(bitmap->unreadable.readableUsedEnd, usedClustersEnd(truth->bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(MadeByMkfs, FatWithUnreadableSectors, ::testing::ValuesIn(kFatCases),
                         [](const auto& testCase) {
                             return std::string(testCase.param.volume.name);
                         });

TEST(NtfsWithUnreadableSectors, BitmapSectorsCountTheirClustersAsUsedAndRecordsRefuse) {
    const test::RealVolume v{"Ntfs", true, 0, 64, {}, &test::kFragmentedFill, "NTFS", 12};
    std::string skip;
    const auto image = volumeImage(v, skip);
    if (!image) GTEST_SKIP() << skip;
    const auto at = test::ntfsBitmapPlace(*image);
    ASSERT_TRUE(at);
    const uint64_t clusterBytes = uint64_t{le16(*image, 11)} * le8(*image, 13);
    FailingVolume whole{*image, {}, {}};
    const auto truth = whole.bitmap();
    ASSERT_TRUE(truth);
    const auto clusters = static_cast<uint64_t>(truth->bitmapSize);
    ASSERT_GT(clusters, 3 * kSector * 8) << "$Bitmap has fewer than four sectors";
    const uint64_t lastSector = (clusters - 1) / (kSector * 8);

    struct Lost {
        const char* what;
        uint64_t sector;     // of $Bitmap
        uint64_t described;  // clusters
    };
    const Lost cases[] = {
        {"its first sector", 0, kSector * 8},
        {"its last sector, which describes only the clusters up to the volume's end", lastSector,
         clusters - lastSector * kSector * 8},
    };
    for (const Lost& c : cases) {
        SCOPED_TRACE(c.what);
        FailingVolume damaged{*image, {}, {}};
        damaged.lose(at->bitmapStart + c.sector * kSector, kSector);
        const auto bitmap = damaged.bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->unreadable.sectors, 1u);
        expectCountedAsUsed(*bitmap, *truth, c.sector * kSector * 8, c.described);
    }

    // What locates the map cannot be guessed: the boot sector and the records stay refusals.
    const std::pair<const char*, uint64_t> refusals[] = {
        {"the boot sector", 0},
        {"record 0 of $MFT", le64(*image, 48) * clusterBytes},
        {"record 6, $Bitmap's own", at->record6 + kSector},
    };
    for (const auto& [what, offset] : refusals) {
        FailingVolume damaged{*image, {}, {}};
        damaged.lose(offset, 1);
        EXPECT_FALSE(damaged.bitmap()) << what;
    }
}

// The map is read in large pieces; when one fails, only that piece is read again sector by
// sector, and only the sectors still missing are asked of the next copy. A FAT32 of 204,800
// clusters has a FAT of 800 KiB: more than one piece.
TEST(ReadsOfTheMap, AreLargeAndOnlyAFailedOneIsReadAgainSectorBySector) {
    const test::RealVolume v{"Fat32Large", false, 32, 102400, {"-s", "1"}, &kNoFiles, "FAT32", 21};
    std::string skip;
    const auto image = volumeImage(v, skip);
    if (!image) GTEST_SKIP() << skip;
    const auto layout = fatLayout(std::span(*image).first(512));
    ASSERT_TRUE(layout);
    const uint64_t tableBytes = (layout->clusterCount + 2) * 4;
    const uint64_t tableSectors = (tableBytes + kSector - 1) / kSector;
    ASSERT_GT(tableBytes, 768u * 1024) << "the FAT fits one piece";
    const uint64_t fatStart = layout->reservedSectors * kSector;

    FailingVolume whole{*image, {}, {}};
    ASSERT_TRUE(whole.bitmap());
    EXPECT_EQ(std::count(whole.reads.begin(), whole.reads.end(), kSector), 1)
        << "only the boot sector is read alone";
    EXPECT_LE(whole.reads.size(), 4u);

    // A sector in the second piece of the first FAT, readable in the second FAT.
    FailingVolume damaged{*image, {}, {}};
    const uint64_t lost = tableSectors - 3;
    damaged.lose(fatStart + lost * kSector, 1);
    const auto bitmap = damaged.bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_FALSE(bitmap->unreadable.any());
    const uint64_t secondPiece = tableSectors - 768u * 1024 / kSector;
    // The boot sector, every sector of the failed piece, and the lost one from the second FAT.
    EXPECT_EQ(std::count(damaged.reads.begin(), damaged.reads.end(), kSector),
              static_cast<std::ptrdiff_t>(1 + secondPiece + 1));
}

}  // namespace
}  // namespace sectorama
