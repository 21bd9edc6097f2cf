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

std::unique_ptr<Platform> load(const TempDir& dir) {
    VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    EXPECT_TRUE(loaded.platform) << loaded.error;
    return std::move(loaded.platform);
}

// What one analysis leaves behind.
struct Analysis {
    MainState state;
    CreatePanelView panel;
    DetailRows details;
    ScriptedMessages messages;
    bool ok = false;

    void run(Platform& platform, const std::string& drive, uint64_t width = kMapColumns) {
        panel.picImage.width = width;
        AnalysisOutputs out{state, panel, details};
        ok = analyseVolume(platform, messages, drive, out);
    }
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
    all.run(*platform, "c:", counts->total / 8 + 17);
    EXPECT_TRUE(all.ok);
    EXPECT_TRUE(all.messages.shown.empty());
    EXPECT_EQ(all.state.Text8, std::to_string(counts->used));
    EXPECT_EQ(all.state.Text6, std::to_string(counts->total));
    EXPECT_EQ(all.panel.FSlbl, v.fsName);
    EXPECT_EQ(all.details.size(), v.detailRows);
    // In 512-byte sectors, whatever the volume's own: all of it, but NTFS's backup boot sector.
    const std::vector<uint8_t> boot = test::readAt(image, 0, 512);
    const uint64_t bytesPerSector = boot.at(11) | boot.at(12) << 8;
    EXPECT_EQ(test::fieldCountOf(all.state.txtImCompl) * 512,
              std::filesystem::file_size(image) - (v.ntfs ? bytesPerSector : 0));

    Analysis window;
    window.run(*platform, "c:");
    EXPECT_EQ(window.state.txtImCutt, all.state.txtImCutt)
        << "the truncated count does not depend on the map";
    EXPECT_EQ(window.state.Text6, all.state.Text6);

    const auto cut = test::truncatedCopy(image, test::fieldCountOf(window.state.txtImCutt));
    for (const FillStep& file : test::remainingFiles(*v.fill)) {
        // Compared as a whole: the files are too long to print.
        EXPECT_TRUE(test::readBack(cut, file.name, v.ntfs, v.access) ==
                    test::fileContent(file.name, file.bytes))
            << file.name << " is not whole in an image of " << window.state.txtImCutt << " sectors";
    }
}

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

INSTANTIATE_TEST_SUITE_P(MadeByMkfs, RealVolumeAnalysis, ::testing::ValuesIn(kAnalysed),
                         [](const auto& info) { return std::string(info.param.name); });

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
    const std::vector<FillStep> files{{"a.bin", 40 * 2048}, {"b.bin", 30 * 2048}};
    ASSERT_EQ(test::makeFatVolume(image, 12, 4096, files, {"-r", "112"}), "");
    ASSERT_EQ(test::readAt(image, 13, 1).at(0), 4) << "the files no longer fill whole clusters";
    putRootEntries(image, 100);
    MachineBuilder(dir.path()).addImageVolume('c', image).write();
    auto platform = load(dir);
    ASSERT_TRUE(platform);
    Analysis a;
    a.run(*platform, "c:");
    ASSERT_TRUE(a.ok);
    const auto cut = test::truncatedCopy(image, test::fieldCountOf(a.state.txtImCutt));
    putRootEntries(cut, 112);
    for (const FillStep& file : files) {
        EXPECT_TRUE(test::readBack(cut, file.name, false) ==
                    test::fileContent(file.name, file.bytes))
            << file.name << " is not whole in an image of " << a.state.txtImCutt << " sectors";
    }
}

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
    EXPECT_EQ(a.state.Text3, "0");
    EXPECT_EQ(a.state.Text7, "0");
    EXPECT_EQ(a.state.Text8, "0");
    EXPECT_EQ(a.panel.Text9, "None ...");
    EXPECT_EQ(a.panel.picImage.columns, std::vector<Rgb>(kMapColumns, kFreeColour));
    EXPECT_GT(test::fieldCountOf(a.state.usedClustersEnd), 1300u);
}

// FAT16 volumes of three layouts, each reported under several names (`fs =`), so that one
// bitmap meets every kind's remark rule.
class RemarkRules : public ::testing::Test {
  protected:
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
        {"empty/FAT", "FAT", "None ..."},        {"compact/FAT", "FAT", "None ..."},
        {"compact/NTFS", "NTFS", "None ..."},    {"lower/FAT", "FAT", longRemark},
        {"lower/fat16", "FAT", longRemark},      {"lower/FAT32", "FAT32", longRemark},
        {"lower/NTFS", "NTFS", "None ..."},      {"upper/NTFS", "NTFS", longRemark},
        {"upper/FAT32", "FAT32", longRemark},    {"lower/CDFS", "earlier", "fragmented"},
        {"compact/CDFS", "earlier", "None ..."},
    };
    for (const Case& c : cases) {
        Analysis a;
        a.panel.FSlbl = "earlier";
        a.run(*platform, drives.at(c.volume));
        EXPECT_EQ(a.panel.FSlbl, c.label) << c.volume;
        EXPECT_EQ(a.panel.Text9, c.remark) << c.volume << " L " << a.state.Text7 << " used "
                                           << a.state.Text8 << " T " << a.state.Text6;
    }
    Analysis empty;
    empty.run(*platform, drives.at("empty/FAT"));
    EXPECT_EQ(empty.state.Text4, "0");
    EXPECT_EQ(empty.panel.picImage.columns, std::vector<Rgb>(kMapColumns, kFreeColour));
    // Nothing used: the image ends with the root directory.
    const auto boot = test::loadFile(dir / "empty.img");
    const uint64_t rootEnd = (boot[14] | boot[15] << 8) + 2u * (boot[22] | boot[23] << 8) +
                             (boot[17] | boot[18] << 8) / 16u;
    EXPECT_EQ(empty.state.txtImCutt, std::to_string(rootEnd));
}

// The failures of the analysis: which messages, and what still runs after each.
class AnalysisFailures : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto missing = test::missingTool({"mkfs.vfat"}); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_EQ(test::makeFatVolume(dir / "c.img", 16, 16384, {}), "");
        // Faults belong to an image file, so each volume has its own copy.
        for (const char* copy : {"d.img", "e.img"})
            std::filesystem::copy_file(dir / "c.img", dir / copy);
        MachineBuilder machine(dir.path());
        machine.addImageVolume('c', dir / "c.img", {{"open", "denied"}, {"fs", "FAT"}});
        machine.addImageVolume('d', dir / "d.img", {{"unreadable", "1-100"}});  // the FATs
        machine.addImageVolume('e', dir / "e.img", {{"unreadable", "0"}, {"fs", "FAT"}});
        machine.write();
        platform = load(dir);
    }
    // An earlier analysis of another volume, still in the fields.
    static void earlierAnalysis(Analysis& a) {
        a.state.Text1 = a.state.Text2 = a.state.Text3 = a.state.Text4 = a.state.Text5 = "1";
        a.state.Text6 = "10000";
        a.state.Text7 = "8000";
        a.state.Text8 = "10";
        a.state.usedClustersEnd = "8010";
        a.panel.picImage.columns.assign(kMapColumns, kUsedColour);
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
        // No scan: the map and the AnalysisRecord stay as the earlier analysis left them.
        EXPECT_EQ(a.state.Text1, "1");
        EXPECT_EQ(a.state.Text7, "8000");
        EXPECT_EQ(a.panel.picImage.columns, std::vector<Rgb>(kMapColumns, kUsedColour));
        EXPECT_EQ(a.state.usedClustersEnd, "")
            << "the earlier volume's use must not size this one's image";
        EXPECT_EQ(a.details.size(), c.decoded ? 16u : (c.detailsCleared ? 0u : 1u));
        if (c.decoded) {
            EXPECT_EQ(a.state.txtImCutt, a.state.txtImCompl) << "use unknown: nothing is cut";
        }
        // The remark and label still run, on the fields as they are.
        EXPECT_EQ(a.panel.FSlbl, "FAT");
        EXPECT_EQ(a.panel.Text9, kRemarkDefragment);
    }
}

TEST(DisketteDrive, TouchesNoDeviceAndOffersTheDisketteImages) {
    TempDir dir;
    MachineBuilder(dir.path()).write();
    auto platform = load(dir);
    ASSERT_TRUE(platform);
    for (const char* drive : {"a:", "A:"}) {
        Analysis a;
        a.state.Text8 = "keep";
        a.panel.FSlbl = "keep";
        a.panel.Text9 = "keep";
        a.details = {{"keep", "row"}};
        a.panel.picImage.columns.assign(kMapColumns, kUsedColour);
        a.run(*platform, drive);
        EXPECT_TRUE(a.ok);
        EXPECT_TRUE(a.messages.shown.empty()) << "nothing was opened";
        EXPECT_EQ(a.state.txtImCompl, "2880");
        EXPECT_EQ(a.state.txtImCutt, "2880");
        EXPECT_TRUE(a.panel.Option1Checked);
        EXPECT_FALSE(a.panel.Option2Checked);
        EXPECT_EQ(a.panel.captions.Option1, "Complete diskette image - 1.44 Mb");
        EXPECT_EQ(a.panel.captions.Option2, "Truncated diskette image - 1.44 Mb");
        EXPECT_TRUE(a.panel.picImage.columns.empty());
        EXPECT_EQ(a.state.Text8, "keep");
        EXPECT_EQ(a.panel.FSlbl, "keep");
        EXPECT_EQ(a.panel.Text9, "keep");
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
    const MainState first = a.state;
    const CreatePanelView firstPanel = a.panel;
    a.run(*platform, "c:");
    EXPECT_EQ(a.state.Text8, first.Text8);
    EXPECT_EQ(a.state.txtImCutt, first.txtImCutt);
    EXPECT_EQ(a.panel.Text9, firstPanel.Text9);
    EXPECT_EQ(a.panel.picImage.columns, firstPanel.picImage.columns);
    EXPECT_EQ(a.details.size(), 16u) << "the list is cleared before each decoding";
}

}  // namespace
}  // namespace sectorama
