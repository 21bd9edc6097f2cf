// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis of volumes whose allocation map has unreadable sectors, on a virtual machine that
// injects them: sectors lost in the first FAT only change nothing; a sector lost in every copy,
// or a lost $Bitmap sector, gives one warning, counts its clusters as used, and makes the
// truncated image longer, never shorter, which the image creation then says.
#include <gtest/gtest.h>

#include "fsanalysis/cluster_analysis.h"
#include "imaging/image_creation_plan.h"
#include "platform/virtual/virtual_platform.h"
#include "platform/volume/fat_volume.h"
#include "platform/volume/le_fields.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"
#include "volume_fixtures.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSector = 512;

struct Analysed {
    VolumeAnalysis analysis;
    DetailRows details;
    test::ScriptedMessages messages;
    bool ok = false;
    int64_t truncated() const { return analysis.sizes.value().truncatedSectors; }
};

// With a map column per bitmap byte, so that every cluster is counted.
Analysed analyse(Platform& platform, const std::string& drive) {
    Analysed a;
    a.analysis.map.width = bitmapBufferBytes(platform.totalClusters(drive));
    a.ok = analyseVolume(platform, a.messages, drive, a.analysis, a.details);
    return a;
}

// The 512-byte sectors, from the volume's start, of `sectors` sectors of the volume's own size
// from `first`, as machine.ini takes them.
std::string sectorRange(uint64_t first, uint64_t sectors, uint64_t sectorBytes) {
    const uint64_t from = first * sectorBytes / kSector;
    return std::to_string(from) + "-" + std::to_string(from + sectors * sectorBytes / kSector - 1);
}

// Where a volume's map sectors lie: the first one past the clusters in use, in each map copy
// (every FAT, or $Bitmap), and how many clusters it describes.
struct MapSector {
    std::vector<uint64_t> copies;  // volume sectors of the volume's own size
    uint64_t described = 0;
};

MapSector fatSectorPastUse(std::span<const uint8_t> boot, uint64_t usedEnd, uint64_t perSector) {
    const auto f = fatLayout(boot.first(512));
    EXPECT_TRUE(f);
    if (!f) return {};
    // Entry usedEnd + 1 is the last in use; two sectors on, all are free.
    const uint64_t sector =
        (usedEnd + 1) * static_cast<uint64_t>(f->entryBits) / 8 / f->bytesPerSector + 2;
    EXPECT_LT((sector + 1) * f->bytesPerSector * 8 / static_cast<uint64_t>(f->entryBits),
              f->clusterCount)
        << "the FAT ends before a sector past the use";
    MapSector m;
    for (uint64_t copy = 0; copy < f->fatCount; ++copy)
        m.copies.push_back(f->reservedSectors + copy * f->sectorsPerFat + sector);
    m.described = perSector;
    return m;
}

MapSector ntfsSectorPastUse(const std::vector<uint8_t>& image, uint64_t usedEnd) {
    const auto at = test::ntfsBitmapPlace(image);
    if (!at) {
        ADD_FAILURE() << "no $Bitmap run";
        return {};
    }
    const uint64_t sectorBytes = le16(image, 11);
    const uint64_t clusters = le64(image, 40) / le8(image, 13);
    const uint64_t perSector = sectorBytes * 8;
    const uint64_t sector = usedEnd / perSector + 1;
    EXPECT_LT(sector * perSector, clusters) << "no $Bitmap sector past the use";
    EXPECT_LT(sector * sectorBytes, at->firstRunBytes);
    return {{at->bitmapStart / sectorBytes + sector},
            std::min(perSector, clusters - sector * perSector)};
}

struct Case {
    test::RealVolume volume;
    uint64_t perSector;  // clusters described by one FAT sector past the first (FAT12: an entry
                         // lies across two sectors, which both count it)
};

const Case kCases[] = {
    {{"Fat12", false, 12, 4096, {}, &test::kFragmentedFill, "FAT", 16}, 342},
    {{"Fat16", false, 16, 16384, {}, &test::kFragmentedFill, "FAT", 16}, 256},
    {{"Fat32", false, 32, 40000, {"-s", "1"}, &test::kFragmentedFill, "FAT32", 21}, 128},
    {{"Ntfs", true, 0, 64, {}, &test::kFragmentedFill, "NTFS", 12}, 0},
};

class MapDamageAnalysis : public ::testing::TestWithParam<Case> {};

TEST_P(MapDamageAnalysis, CountsUnreadableMapSectorsAsUsedAndSaysSo) {
    const Case& c = GetParam();
    const test::RealVolume& v = c.volume;
    if (const std::string missing = test::missingToolFor(v); !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir dir;
    const fs::path image = dir / "whole.img";
    ASSERT_EQ(test::makeVolume(image, v), "");
    test::MachineBuilder(dir.path()).addImageVolume('c', image).write();
    const Analysed whole = analyse(*loadVirtualMachine(dir.path().string()).platform, "c:");
    ASSERT_TRUE(whole.ok);
    ASSERT_FALSE(whole.analysis.mapDamage);
    const uint64_t usedEnd = whole.analysis.usedClustersEnd.value();

    const std::vector<uint8_t> bytes = test::loadFile(image);
    const uint64_t sectorBytes = le16(bytes, 11);
    const MapSector lost =
        v.ntfs ? ntfsSectorPastUse(bytes, usedEnd) : fatSectorPastUse(bytes, usedEnd, c.perSector);
    ASSERT_FALSE(lost.copies.empty());
    // Faults belong to an image file: each damaged volume has its own copy.
    test::MachineBuilder machine(dir.path());
    machine.addImageVolume('c', image);
    std::string everyCopy;
    for (const uint64_t sector : lost.copies)
        everyCopy += (everyCopy.empty() ? "" : ", ") + sectorRange(sector, 1, sectorBytes);
    fs::copy_file(image, dir / "every.img");
    machine.addImageVolume('e', dir / "every.img", {{"unreadable", everyCopy}});
    if (!v.ntfs) {
        // The first FAT's first sectors, and the lost one, in the first copy only.
        const auto f = fatLayout(std::span(bytes).first(512));
        fs::copy_file(image, dir / "first.img");
        machine.addImageVolume(
            'f', dir / "first.img",
            {{"unreadable", sectorRange(f->reservedSectors, 3, sectorBytes) + ", " +
                                sectorRange(lost.copies[0], 1, sectorBytes)}});
    }
    machine.write();
    auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(platform);

    if (!v.ntfs) {
        SCOPED_TRACE("lost in the first FAT only");
        const Analysed first = analyse(*platform, "f:");
        EXPECT_TRUE(first.ok);
        EXPECT_TRUE(first.messages.shown.empty()) << first.messages.texts().front();
        EXPECT_EQ(first.analysis.usage, whole.analysis.usage);
        EXPECT_EQ(first.analysis.sizes, whole.analysis.sizes);
        EXPECT_EQ(first.analysis.mapDamage, std::nullopt);
    }

    SCOPED_TRACE("lost in every copy");
    const Analysed every = analyse(*platform, "e:");
    EXPECT_TRUE(every.ok) << "no failure: the clusters count as used";
    const std::string described = std::to_string(lost.described) + " clusters it describes";
    const std::string map =
        v.ntfs ? "$Bitmap could not be read" : "the FAT could not be read from any of its copies";
    ASSERT_EQ(every.messages.texts(),
              std::vector<std::string>{"1 sector of " + map + ": the " + described +
                                       " are counted as used."});
    EXPECT_EQ(every.messages.shown[0].icon, MsgIcon::Warning);
    ASSERT_TRUE(every.analysis.mapDamage);
    EXPECT_EQ(every.analysis.mapDamage->map.sectors, 1u);
    EXPECT_EQ(every.analysis.mapDamage->map.clusters, lost.described);
    EXPECT_EQ(every.analysis.mapDamage->readableTruncatedSectors, whole.truncated());
    EXPECT_EQ(every.analysis.usage->usedClusters,
              whole.analysis.usage->usedClusters + lost.described);
    EXPECT_EQ(every.analysis.sizes->completeSectors, whole.analysis.sizes->completeSectors);
    EXPECT_GT(every.truncated(), whole.truncated()) << "the lost clusters lie past the use";

    // The creation run says why its truncated image is longer, and only a truncated one does.
    ImageCreationPlan plan{"e:", ImageKind::Truncated,    every.analysis.sizes, every.analysis.kind,
                           "",   every.analysis.mapDamage};
    EXPECT_EQ(longerImageLine(plan), "Truncated image " +
                                         std::to_string(every.truncated() - whole.truncated()) +
                                         " sectors longer: 1 sector of " + map + ", so the " +
                                         described + " are imaged as used.");
    plan.kind = ImageKind::Complete;
    EXPECT_EQ(longerImageLine(plan), std::nullopt);
    plan = {"c:", ImageKind::Truncated, whole.analysis.sizes, whole.analysis.kind, "", {}};
    EXPECT_EQ(longerImageLine(plan), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(MadeByMkfs, MapDamageAnalysis, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) {
                             return std::string(testCase.param.volume.name);
                         });

// Sectors and clusters are counted in words that fit their number; a truncated image that is no
// longer, or whose readable count is unknown, says nothing.
TEST(MapDamageLines, FitTheirNumbers) {
    struct Line {
        MapDamage damage;
        VolumeKind kind;
        int64_t truncated;
        std::string analysis;
        std::optional<std::string> creation;
    };
    const Line cases[] = {
        {{{3, 768, 100}, 800},
         VolumeKind::Fat32,
         1000,
         "3 sectors of the FAT could not be read from any of its copies: the 768 clusters they "
         "describe are counted as used.",
         "Truncated image 200 sectors longer: 3 sectors of the FAT could not be read from any of "
         "its copies, so the 768 clusters they describe are imaged as used."},
        {{{1, 1, 0}, 999},
         VolumeKind::Ntfs,
         1000,
         "1 sector of $Bitmap could not be read: the 1 cluster it describes is counted as used.",
         "Truncated image 1 sector longer: 1 sector of $Bitmap could not be read, so the 1 "
         "cluster it describes is imaged as used."},
        {{{1, 342, 0}, 999},
         VolumeKind::Fat,
         999,
         "1 sector of the FAT could not be read from any of its copies: the 342 clusters it "
         "describes are counted as used.",
         std::nullopt},
        {{{2, 8, 0}, std::nullopt},
         VolumeKind::Ntfs,
         1000,
         "2 sectors of $Bitmap could not be read: the 8 clusters they describe are counted as "
         "used.",
         std::nullopt},
    };
    for (const Line& c : cases) {
        EXPECT_EQ(mapDamageLine(c.damage, c.kind), c.analysis);
        EXPECT_EQ(longerTruncatedImageLine(c.damage, c.kind, c.truncated), c.creation);
    }
}

}  // namespace
}  // namespace sectorama
