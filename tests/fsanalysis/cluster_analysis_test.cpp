// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/cluster_analysis.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"
#include "volume_fixtures.h"

namespace sectorama {
namespace {

using test::FillStep;
using test::MachineBuilder;
using test::ScriptedMessages;
using test::TempDir;

// Loads the virtual machine written into `dir`; a failed load records a non-fatal failure with the
// loader's error text and returns the null platform, so each caller still checks the result with
// ASSERT_TRUE.
std::unique_ptr<Platform> load(const TempDir& dir) {
    VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    EXPECT_TRUE(loaded.platform) << loaded.error;
    return std::move(loaded.platform);
}

// What one analysis leaves behind.
struct Analysis {
    // Kept between runs, so a test can preset fields (kind, usage, map columns, remark) and see
    // which ones an analysis leaves as they were.
    VolumeAnalysis analysis;
    DetailRows details;
    ScriptedMessages messages;
    bool ok = false;

    // The width is set before the call because the scan splits the bitmap into that many columns;
    // `ok` is whatever analyseVolume returns.
    void run(Platform& platform, const std::string& drive, uint64_t width = kMapColumns) {
        analysis.map.width = width;
        ok = analyseVolume(platform, messages, drive, analysis, details);
    }
    // Calls value(), which throws std::bad_optional_access if the run did not fill the usage; the
    // same holds for the sizes in the next two accessors.
    const ClusterUsage& usage() const { return analysis.usage.value(); }
    int64_t complete() const { return analysis.sizes.value().completeSectors; }
    int64_t truncated() const { return analysis.sizes.value().truncatedSectors; }
    // An empty label means the analysis set no kind.
    std::string label() const { return analysis.kind ? kindLabel(*analysis.kind) : ""; }
};

using test::RealVolume;

class RealVolumeAnalysis : public ::testing::TestWithParam<RealVolume> {};

// Every used cluster counted (W = N), and a truncated image that still holds every file.
TEST_P(RealVolumeAnalysis, CountsAsTheToolsDoAndTruncatesBehindTheLastUsedCluster) {
    const RealVolume& v = GetParam();
    if (const std::string missing = test::missingToolFor(v); !missing.empty())
        GTEST_SKIP() << missing;
    TempDir dir;
    const auto image = dir / "volume.img";
    ASSERT_EQ(test::makeVolume(image, v), "");
    const auto counts = test::toolCounts(image, v);
    ASSERT_TRUE(counts);
    MachineBuilder(dir.path()).addImageVolume('c', image).write();
    auto platform = load(dir);
    ASSERT_TRUE(platform);

    Analysis all;
    // The scan's bitmap holds total / 8 + 17 bytes, so a map this wide has one byte per column and
    // scans every byte; a narrower map leaves the tail bytes unscanned, and the used count could
    // fall short of the tools' count.
    all.run(*platform, "c:", counts->total / 8 + 17);
    EXPECT_TRUE(all.ok);
    EXPECT_TRUE(all.messages.shown.empty());
    EXPECT_EQ(all.usage().usedClusters, counts->used);
    EXPECT_EQ(all.usage().clusters, counts->total);
    EXPECT_EQ(all.label(), v.fsName);
    EXPECT_EQ(all.details.size(), v.detailRows);
    // In 512-byte sectors, whatever the volume's own: all of it, but NTFS's backup boot sector.
    const std::vector<uint8_t> boot = test::readAt(image, 0, 512);
    // Bytes per sector is the little-endian 16-bit field at offsets 11 and 12 of the boot sector,
    // for FAT and NTFS alike.
    const uint64_t bytesPerSector = boot.at(11) | uint64_t{boot.at(12)} << 8;
    EXPECT_EQ(static_cast<uint64_t>(all.complete()) * 512,
              std::filesystem::file_size(image) - (v.ntfs ? bytesPerSector : 0));

    Analysis window;
    // The default width, kMapColumns, is narrower than the bitmap for most of these volumes, yet
    // the truncated count and the cluster total must match the full-width run.
    window.run(*platform, "c:");
    EXPECT_EQ(window.truncated(), all.truncated())
        << "the truncated count does not depend on the map";
    EXPECT_EQ(window.usage().clusters, all.usage().clusters);

    // The copy holds only the first `truncated` sectors, and every file left after the fill must
    // read back from it byte for byte.
    const auto cut = test::truncatedCopy(image, static_cast<uint64_t>(window.truncated()));
    for (const FillStep& file : test::remainingFiles(*v.fill)) {
        // Compared as a whole: the files are too long to print.
        EXPECT_TRUE(test::readBack(cut, file.name, v.ntfs, v.access) ==
                    test::fileContent(file.name, file.bytes))
            << file.name << " is not whole in an image of " << window.truncated() << " sectors";
    }
}

// The braced options go to the volume's mkfs tool: for mkfs.vfat, -s is sectors per cluster and -S
// the logical sector size; for mkfs.ntfs, -s is the sector size and -c the cluster size.
const RealVolume kAnalysed[] = {
    {"Fat12", false, 12, 4096, {}, &test::kFragmentedFill, "FAT", 16},
    {"Fat12FewerBytesThanColumns", false, 12, 1440, {}, &test::kFragmentedFill, "FAT", 16},
    {"Fat16", false, 16, 16384, {}, &test::kFragmentedFill, "FAT", 16},
    {"Fat32", false, 32, 40000, {"-s", "1"}, &test::kFragmentedFill, "FAT32", 21},
    {"Ntfs", true, 0, 64, {}, &test::kFragmentedFill, "NTFS", 12},
    // FAT32 by its layout though it has fewer clusters than FAT32 usually has.
    {"Fat32Small",
     false,
     32,
     102400,
     {"-s", "8"},
     &test::kFragmentedFill,
     "FAT32",
     21,
     test::FatAccess::fusefat},
    {"Fat12Sectors4096", false, 12, 8192, {"-S", "4096"}, &test::kFragmentedFill, "FAT", 16},
    {"Fat16Sectors4096", false, 16, 65536, {"-S", "4096"}, &test::kFragmentedFill, "FAT", 16},
    {"Fat32SmallSectors4096",
     false,
     32,
     40960,
     {"-S", "4096", "-s", "1"},
     &test::kFragmentedFill,
     "FAT32",
     21,
     test::FatAccess::fusefat},
    {"NtfsSectors4096", true, 0, 64, {"-s", "4096"}, &test::kFragmentedFill, "NTFS", 12},
    {"NtfsClusters128K", true, 0, 32, {"-c", "131072"}, &test::kFragmentedFill, "NTFS", 12},
    {"NtfsClusters2M", true, 0, 64, {"-c", "2097152"}, &test::kFragmentedFill, "NTFS", 12},
};

// Each instantiation is named after its row's `name`, so a failure shows which volume it came
// from.
INSTANTIATE_TEST_SUITE_P(MadeByMkfs, RealVolumeAnalysis, ::testing::ValuesIn(kAnalysed),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Overwrites only the boot sector's 16-bit root-entry count at offset 17, low byte first; the
// stream opens for both input and output, so the rest of the image is kept.
void putRootEntries(const std::filesystem::path& image, uint16_t entries) {
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(17);
    file.put(static_cast<char>(entries & 0xFF)).put(static_cast<char>(entries >> 8));
}

// 100 root entries fill 6.25 sectors; Windows gives the root 7 and starts the data after them.
// Files of whole clusters use the last sector of their last cluster, which a count rounded down
// drops. The Linux tools refuse such a root (the kernel, fsck.fat) or start the data after 6
// sectors (mtools, fusefat), so the volume is made with a root of 112 entries (7 sectors), the
// count 100 is written in for the analysis, and 112 put back for mtools to read the copy.
TEST(RootDirectoryOfPartSectors, TruncatedImageKeepsTheLastSectorOfTheLastUsedCluster) {
    if (auto missing = test::missingTool({"mkfs.vfat", "mcopy"}); !missing.empty())
        GTEST_SKIP() << missing;
    TempDir dir;
    const auto image = dir / "a.img";
    // Both sizes are whole multiples of 2048 bytes, so each file ends exactly on a cluster
    // boundary when a cluster is 4 sectors of 512 bytes.
    const std::vector<FillStep> files{{"a.bin", 40 * 2048}, {"b.bin", 30 * 2048}};
    ASSERT_EQ(test::makeFatVolume(image, 12, 4096, files, {"-r", "112"}), "");
    // Byte 13 is sectors per cluster; if it is not 4, the files no longer end on cluster
    // boundaries and the test checks nothing.
    ASSERT_EQ(test::readAt(image, 13, 1).at(0), 4) << "the files no longer fill whole clusters";
    // 100 entries of 32 bytes are 3200 bytes, or 6.25 sectors.
    putRootEntries(image, 100);
    MachineBuilder(dir.path()).addImageVolume('c', image).write();
    auto platform = load(dir);
    ASSERT_TRUE(platform);
    Analysis a;
    a.run(*platform, "c:");
    ASSERT_TRUE(a.ok);
    const auto cut = test::truncatedCopy(image, static_cast<uint64_t>(a.truncated()));
    // Restored in the copy only, so mtools finds the data where mkfs placed it after a 7-sector
    // root.
    putRootEntries(cut, 112);
    for (const FillStep& file : files) {
        EXPECT_TRUE(test::readBack(cut, file.name, false) ==
                    test::fileContent(file.name, file.bytes))
            << file.name << " is not whole in an image of " << a.truncated() << " sectors";
    }
}

// A 1440 volume gives a bitmap of fewer bytes than kMapColumns, so the bytes per column round down
// to 0 and no byte is scanned: the counts are zero, every column is free and the remark is "None
// ...". The used-cluster end is still taken from the whole bitmap, so it lies past 1300 for the
// 700000-byte file.
TEST(FewerBitmapBytesThanColumns, IsAnalysedWithAllColumnsFree) {
    if (auto missing = test::missingTool({"mkfs.vfat", "mcopy"}); !missing.empty())
        GTEST_SKIP() << missing;
    TempDir dir;
    ASSERT_EQ(test::makeFatVolume(dir / "a.img", 12, 1440, {{"x.bin", 700000}}), "");
    MachineBuilder(dir.path()).addImageVolume('c', dir / "a.img").write();
    auto platform = load(dir);
    ASSERT_TRUE(platform);
    Analysis a;
    a.run(*platform, "c:");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.usage().bytesPerUnit, 0u);
    EXPECT_EQ(a.usage().lastFilledCluster, 0u);
    EXPECT_EQ(a.usage().usedClusters, 0u);
    EXPECT_EQ(a.analysis.remark, "None ...");
    EXPECT_EQ(a.analysis.map.columns, std::vector<Rgb>(kMapColumns, kFreeColour));
    EXPECT_GT(a.analysis.usedClustersEnd.value(), 1300u);
}

// FAT16 volumes of three layouts, each reported under several names (`fs =`), so that one
// bitmap meets every kind's remark rule.
class RemarkRules : public ::testing::Test {
  protected:
    // Each layout's image is added five times under different `fs` names, on letters c through v
    // (4 × 5 drives); `drives` maps "layout/fs" to the drive, for example "empty/FAT" to "c:".
    void SetUp() override {
        if (auto missing = test::missingTool({"mkfs.vfat", "mcopy", "mdel"}); !missing.empty())
            GTEST_SKIP() << missing;
        // 16 MiB: about 8,000 clusters of 2 KiB. The big file pushes the small one up, then goes.
        const std::pair<const char*, std::vector<FillStep>> layouts[] = {
            {"empty", {}},
            {"compact", {{"small.bin", 5000}}},
            {"lower", {{"big.bin", 4000000}, {"small.bin", 5000}, {"big.bin", 0}}},
            {"upper", {{"big.bin", 11000000}, {"small.bin", 5000}, {"big.bin", 0}}},
        };
        MachineBuilder machine(dir.path());
        char letter = 'c';
        for (const auto& [name, steps] : layouts) {
            const auto image = dir / (std::string(name) + ".img");
            ASSERT_EQ(test::makeFatVolume(image, 16, 16384, steps), "");
            for (const char* fsName : {"FAT", "fat16", "FAT32", "NTFS", "CDFS"}) {
                machine.addImageVolume(letter, image, {{"fs", fsName}});
                drives[std::string(name) + "/" + fsName] = std::string(1, letter++) + ":";
            }
        }
        machine.write();
        // The platform may be null after a failed load, and the tests use it without another
        // check.
        platform = load(dir);
    }
    TempDir dir;
    std::map<std::string, std::string> drives;
    std::unique_ptr<Platform> platform;
};

TEST_F(RemarkRules, FollowTheKindOfTheVolume) {
    const std::string longRemark = kRemarkDefragment;
    struct Case {
        const char* volume;
        const char* label;
        std::string remark;
    };
    const Case cases[] = {
        {"empty/FAT", "FAT", "None ..."},
        {"compact/FAT", "FAT", "None ..."},
        {"compact/NTFS", "NTFS", "None ..."},
        {"lower/FAT", "FAT", longRemark},
        {"lower/fat16", "FAT", longRemark},
        {"lower/FAT32", "FAT32", longRemark},
        {"lower/NTFS", "NTFS", "None ..."},
        {"upper/NTFS", "NTFS", longRemark},
        {"upper/FAT32", "FAT32", longRemark},
        // No kind: the earlier analysis's stays.
        {"lower/CDFS", "FAT32", "fragmented"},
        {"compact/CDFS", "FAT32", "None ..."},
    };
    for (const Case& c : cases) {
        Analysis a;
        // Preset before each run, so volumes that yield no kind (the CDFS rows) show the earlier
        // kind staying and the remark following its rule.
        a.analysis.kind = VolumeKind::Fat32;
        a.run(*platform, drives.at(c.volume));
        EXPECT_EQ(a.label(), c.label) << c.volume;
        // The message prints L, the used count and T, the numbers the remark rule is judged on.
        EXPECT_EQ(a.analysis.remark, c.remark)
            << c.volume << " L " << a.usage().lastFilledCluster << " used "
            << a.usage().usedClusters << " T " << a.usage().clusters;
    }
    Analysis empty;
    empty.run(*platform, drives.at("empty/FAT"));
    // With nothing used, no column counts as used, and all of them stay free.
    EXPECT_EQ(empty.usage().lastUsedUnit, 0u);
    EXPECT_EQ(empty.analysis.map.columns, std::vector<Rgb>(kMapColumns, kFreeColour));
    // Nothing used: the image ends with the root directory.
    const auto boot = test::loadFile(dir / "empty.img");
    const auto le16 = [&](std::size_t at) { return boot[at] | uint64_t{boot[at + 1]} << 8; };
    // The root ends after the reserved sectors (offset 14), two FATs of the size at offset 22, and
    // the root entries (offset 17) at 16 per 512-byte sector; for instance 1 + 2 × 32 + 512 / 16 =
    // 97 sectors.
    const uint64_t rootEnd = le16(14) + 2u * le16(22) + le16(17) / 16u;
    EXPECT_EQ(empty.truncated(), static_cast<int64_t>(rootEnd));
}

// The failures of the analysis: which messages, and what still runs after each.
class AnalysisFailures : public ::testing::Test {
  protected:
    // Three failures on copies of one image: c cannot be opened, d keeps only its boot sector, and
    // e is marked unreadable by the `unreadable` option.
    void SetUp() override {
        if (auto missing = test::missingTool({"mkfs.vfat"}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_EQ(test::makeFatVolume(dir / "c.img", 16, 16384, {}), "");
        // Faults belong to an image file, so each volume has its own copy.
        for (const char* copy : {"d.img", "e.img"})
            std::filesystem::copy_file(dir / "c.img", dir / copy);
        // The boot sector alone: its FAT lies past the volume's end, which no copy mends.
        std::filesystem::resize_file(dir / "d.img", 512);
        MachineBuilder machine(dir.path());
        machine.addImageVolume('c', dir / "c.img", {{"open", "denied"}, {"fs", "FAT"}});
        machine.addImageVolume('d', dir / "d.img");
        machine.addImageVolume('e', dir / "e.img", {{"unreadable", "0"}, {"fs", "FAT"}});
        machine.write();
        platform = load(dir);
    }
    // An earlier analysis of another volume, still in the fields.
    static ClusterUsage earlierUsage() { return {1, 10000, 1, 1, 1, 1, 10, 8000}; }
    // Fills usage, used-cluster end, map columns and details as an analysis of another volume
    // would have left them.
    static void earlierAnalysis(Analysis& a) {
        a.analysis.usage = earlierUsage();
        a.analysis.usedClustersEnd = 8010;
        a.analysis.map.columns.assign(kMapColumns, kUsedColour);
        a.details = {{"earlier", "row"}};
    }
    TempDir dir;
    std::unique_ptr<Platform> platform;
};

TEST_F(AnalysisFailures, ReportEachFailureAndRunTheLaterSteps) {
    const std::string openError =
        "Error opening the drive.\r\nClose some applications and try again.";
    struct Case {
        const char* drive;
        std::vector<std::string> messages;
        bool decoded;  // the boot sector was decoded (else the details show `earlier` or nothing)
        bool detailsCleared;
    };
    // c shows the open error twice and decodes nothing, so the earlier row stays; d decodes the
    // boot sector into 16 rows, then fails on the drive information; e shows both read errors and
    // clears the details without decoding.
    const Case cases[] = {
        {"c:", {openError, openError}, false, false},
        {"d:", {"Error reading the drive information.* "}, true, false},
        {"e:",
         {"Error reading the drive information.* ", "Error reading the drive. **"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive);
        Analysis a;
        earlierAnalysis(a);
        a.run(*platform, c.drive);
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.messages.texts(), c.messages);
        for (const auto& m : a.messages.shown) EXPECT_EQ(m.icon, MsgIcon::Error);
        // No scan: the map and the counts stay as the earlier analysis left them.
        EXPECT_EQ(a.analysis.usage, earlierUsage());
        EXPECT_EQ(a.analysis.map.columns, std::vector<Rgb>(kMapColumns, kUsedColour));
        // Reset on every failure, even though the usage itself is left alone.
        EXPECT_EQ(a.analysis.usedClustersEnd, std::nullopt)
            << "the earlier volume's use must not size this one's image";
        EXPECT_EQ(a.details.size(), c.decoded ? 16u : (c.detailsCleared ? 0u : 1u));
        EXPECT_EQ(a.analysis.sizes.has_value(), c.decoded);
        if (c.decoded) {
            // With the use unknown, the truncated image is as long as the complete one.
            EXPECT_EQ(a.truncated(), a.complete()) << "use unknown: nothing is cut";
        }
        // The remark and kind still run, on the counts as they are.
        EXPECT_EQ(a.label(), "FAT");
        // With no new scan, the remark rule runs on the earlier usage, which gives the defragment
        // remark.
        EXPECT_EQ(a.analysis.remark, kRemarkDefragment);
    }
}

TEST(DisketteDrive, TouchesNoDeviceAndOffersTheDisketteImages) {
    TempDir dir;
    MachineBuilder(dir.path()).write();
    auto platform = load(dir);
    ASSERT_TRUE(platform);
    // The letter is matched in either case.
    for (const char* drive : {"a:", "A:"}) {
        Analysis a;
        const ClusterUsage kept{1, 2, 3, 4, 5, 6, 7, 8};
        a.analysis.usage = kept;
        a.analysis.kind = VolumeKind::Fat32;
        a.analysis.remark = "keep";
        a.details = {{"keep", "row"}};
        a.analysis.map.columns.assign(kMapColumns, kUsedColour);
        a.run(*platform, drive);
        EXPECT_TRUE(isDisketteDrive(drive));
        EXPECT_TRUE(a.ok);
        EXPECT_TRUE(a.messages.shown.empty()) << "nothing was opened";
        // 2880 sectors of 512 bytes are 1,474,560 bytes, the 1.44 MB diskette.
        EXPECT_EQ(a.complete(), 2880);
        EXPECT_EQ(a.truncated(), 2880);
        EXPECT_EQ(a.analysis.captions->complete, "Complete diskette image - 1.44 Mb");
        EXPECT_EQ(a.analysis.captions->truncated, "Truncated diskette image - 1.44 Mb");
        // The map is emptied while usage, kind, remark and details are left exactly as preset.
        EXPECT_TRUE(a.analysis.map.columns.empty());
        EXPECT_EQ(a.analysis.usage, kept);
        EXPECT_EQ(a.label(), "FAT32");
        EXPECT_EQ(a.analysis.remark, "keep");
        EXPECT_EQ(a.details.size(), 1u);
    }
}

TEST(Refresh, GivesTheSameResultsForAnUnchangedVolume) {
    if (auto missing = test::missingTool({"mkfs.vfat", "mcopy", "mdel"}); !missing.empty())
        GTEST_SKIP() << missing;
    TempDir dir;
    ASSERT_EQ(test::makeFatVolume(dir / "f.img", 16, 16384, test::kFragmentedFill), "");
    MachineBuilder(dir.path()).addImageVolume('c', dir / "f.img").write();
    auto platform = load(dir);
    ASSERT_TRUE(platform);
    Analysis a;
    a.run(*platform, "c:");
    // The first run's results are copied so the second run on the same Analysis can be compared
    // with them.
    const VolumeAnalysis first = a.analysis;
    a.run(*platform, "c:");
    EXPECT_EQ(a.analysis.usage, first.usage);
    EXPECT_EQ(a.analysis.sizes, first.sizes);
    EXPECT_EQ(a.analysis.remark, first.remark);
    EXPECT_EQ(a.analysis.map.columns, first.map.columns);
    // 16 rather than 32 shows that the second decoding did not add to the first's rows.
    EXPECT_EQ(a.details.size(), 16u) << "the list is cleared before each decoding";
}

}  // namespace
}  // namespace sectorama
