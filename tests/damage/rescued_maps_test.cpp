// SPDX-License-Identifier: GPL-3.0-or-later
// The report on maps GNU ddrescue made itself: from an image file with read errors from its test
// mode (finished, not scraped, stopped early), and from a dying disk (the faildisk FUSE fixture
// under a loop device) read with direct I/O, and on the image Sectorama's own image creation
// makes of that disk. Each time the files the report names are exactly those whose bytes no
// longer match the original's.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "damage/damage_report.h"
#include "damage/map_unreadable.h"
#include "damage/memory_volume_bytes.h"
#include "device/device_paths.h"
#include "fsanalysis/cluster_analysis.h"
#include "imaging/create_image.h"
#include "platform/linux/linux_platform.h"
#include "rescue/map_parse.h"
#include "support/failing_disk.h"
#include "support/fat_images.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

std::string missingTools() {
    if (const std::string missing = test::missingFatTools(); !missing.empty()) return missing;
    if (!test::haveTool("ddrescue")) return "ddrescue is not installed (package gddrescue)";
    return {};
}

// A FAT32 volume of 40 MiB with 60 files of noise, 1 to 20 KiB each, in two folders.
struct Volume {
    Volume() {
        if (!test::makeFatImage(image, 32, 40960, 1)) return;
        const fs::path tree = dir / "tree";
        for (int i = 0; i < 60; ++i) {
            const fs::path file = tree / (i % 2 == 0 ? "Photos" : "Letters") /
                                  ("document " + std::to_string(i) + ".bin");
            fs::create_directories(file.parent_path());
            const std::vector<uint8_t> bytes = test::noise(
                static_cast<std::size_t>(1024 + (i * 7919) % 20480), static_cast<uint32_t>(i));
            test::writeText(file, std::string(bytes.begin(), bytes.end()));
        }
        made = test::copyTreeIn(image, tree);
        facts = test::fatFacts(image, 32);
        original = test::filesOf(image);
    }
    // One sector in the data of every fifth file, and the second half of one file's cluster.
    std::vector<ByteRange> badSectors() const {
        std::vector<ByteRange> bad;
        for (int i = 0; i < 60; i += 5) {
            const std::string name = std::string(i % 2 == 0 ? "Photos" : "Letters") + "/document " +
                                     std::to_string(i) + ".bin";
            const std::vector<uint64_t> clusters = test::clustersOf(image, "::/" + name);
            if (clusters.empty()) continue;
            const int64_t at = facts.clusterOffset(clusters[clusters.size() / 2]);
            bad.push_back({at, at + 512});
        }
        return bad;
    }
    // The paths whose bytes differ between the original and `rescued`.
    std::set<std::string> changedIn(const fs::path& rescued) const {
        const auto now = test::filesOf(rescued);
        std::set<std::string> changed;
        for (const auto& [path, bytes] : original) {
            const auto it = now.find(path);
            if (it == now.end() || it->second != bytes) changed.insert(path);
        }
        return changed;
    }

    test::TempDir dir;
    fs::path image = dir / "volume.img";
    bool made = false;
    test::FatFacts facts;
    std::map<std::string, std::string> original;
};

// What the report on an image with its map names: files whose data lies on unreadable sectors,
// and folders whose entries do (their files unknown).
struct Named {
    std::set<std::string> files;
    std::set<std::string> lostFolders;
};

// Every file that changed is named, or lies in a folder whose entries were lost; every file
// named changed.
void expectNamedAsChanged(const Named& named, const std::set<std::string>& changed) {
    for (const std::string& path : named.files) EXPECT_TRUE(changed.count(path)) << path;
    for (const std::string& path : changed) {
        const std::string folder = path.substr(0, path.rfind('/'));
        EXPECT_TRUE(named.files.count(path) || named.lostFolders.count(folder)) << path;
    }
}

Named named(const fs::path& image, const fs::path& mapFile) {
    const MapParse parsed = parseRescueMap(test::readText(mapFile));
    EXPECT_TRUE(parsed.map) << parsed.message();
    if (!parsed.map) return {};
    const auto size = static_cast<int64_t>(fs::file_size(image));
    const VolumeUnreadable unreadable = unreadableOnVolume(*parsed.map, 0, size);
    EXPECT_TRUE(unreadable.bytes) << unreadable.problem;
    if (!unreadable.bytes) return {};
    MemoryVolumeBytes volume(test::readAt(image, 0, static_cast<std::size_t>(size)));
    const DamageReport report = damagedFiles(volume, *unreadable.bytes);
    EXPECT_EQ(report.failure, "");
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    Named found;
    for (const DamagedFile& f : report.files) {
        if (!f.folder && f.part == DamagedPart::Data) found.files.insert(f.path);
        if (f.folder && f.part == DamagedPart::Data && f.unreadableBytes > 0)
            found.lostFolders.insert(f.path);
    }
    return found;
}

TEST(RescuedMaps, TestModeRuns) {
    if (const std::string missing = missingTools(); !missing.empty()) GTEST_SKIP() << missing;
    Volume v;
    ASSERT_TRUE(v.made);
    const std::vector<ByteRange> bad = v.badSectors();
    ASSERT_GE(bad.size(), 10u);
    const fs::path faults = v.dir / "faults.map";
    test::writeText(faults, test::ddrescueMap(v.facts.bytes, bad));
    struct Run {
        const char* name;
        std::vector<std::string> options;
    };
    const std::vector<Run> runs{
        {"retried to the end", {}},
        {"not scraped", {"-n"}},
        {"not trimmed", {"-N", "-n"}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        const fs::path out = v.dir / "out.img";
        const fs::path map = v.dir / "out.map";
        fs::remove(out);
        fs::remove(map);
        std::vector<std::string> argv{"ddrescue", "-q", "--test-mode=" + faults.string()};
        argv.insert(argv.end(), run.options.begin(), run.options.end());
        argv.insert(argv.end(), {v.image.string(), out.string(), map.string()});
        const test::ToolResult made = test::runTool(argv);
        ASSERT_TRUE(fs::exists(map)) << made.output;
        const std::set<std::string> changed = v.changedIn(out);
        if (run.options.empty()) {
            EXPECT_EQ(changed.size(), bad.size());
            EXPECT_EQ(named(out, map).files, changed);
        }
        expectNamedAsChanged(named(out, map), changed);
    }
}

// A dying disk holding the volume: its bad sectors fail with EIO under a loop device.
class DyingDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = missingTools(); !missing.empty()) GTEST_SKIP() << missing;
        if (const std::string missing = test::missingFailingDiskSupport(); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(v.made);
        bad = v.badSectors();
        for (const ByteRange& r : bad)
            failing.push_back({static_cast<uint64_t>(r.begin), static_cast<uint64_t>(r.end)});
    }
    // The image lost exactly the files with a bad sector, and the report names exactly those.
    void expectExactlyTheChangedFiles(const fs::path& image, const fs::path& map) const {
        const std::set<std::string> changed = v.changedIn(image);
        EXPECT_EQ(changed.size(), bad.size());
        EXPECT_EQ(named(image, map).files, changed);
    }

    Volume v;
    std::vector<ByteRange> bad;
    std::vector<test::ByteRange> failing;
};

TEST_F(DyingDisk, DdrescuesMap) {
    const fs::path out = v.dir / "rescued.img";
    const fs::path map = v.dir / "rescued.map";
    {
        test::FailingDisk disk(v.image, {failing});
        ASSERT_EQ(disk.problem(), "");
        const test::ToolResult made = test::runTool(
            {"ddrescue", "-q", "--idirect", "-r1", disk.node(), out.string(), map.string()});
        ASSERT_TRUE(fs::exists(map)) << made.output;
    }
    expectExactlyTheChangedFiles(out, map);
}

// Sectorama's own image creation of the dying disk: the image and the map beside it.
TEST_F(DyingDisk, SectoramasImageAndMap) {
    LinuxPlatformOptions options;
    options.settingsFile = (v.dir / "registry.ini").string();
    options.rescueMapFolder = (v.dir / "maps").string();
    options.smartLogFolder = (v.dir / "smart").string();
    const auto platform = makeLinuxPlatform(options);
    const fs::path image = v.dir / "rescued.RAWC";
    {
        test::FailingDisk disk(v.image, {failing});
        ASSERT_EQ(disk.problem(), "");
        std::string drive;
        for (const DriveEntry& d : platform->drives()) {
            const auto device = platform->identify(volumePath(d.drive));
            if (device && device->device == disk.node()) drive = d.drive;
        }
        ASSERT_NE(drive, "") << "no letter for " << disk.node();
        test::ScriptedMessages messages;
        test::RecordingView view;
        VolumeAnalysis analysis;
        DetailRows details;
        analyseVolume(*platform, messages, drive, analysis, details, ".");
        const ImageCreationPlan plan{drive,         ImageKind::Complete, analysis.sizes,
                                     analysis.kind, image.string(),      {}};
        const OperationRun run = createImage(*platform, messages, view, plan, MapRequest{});
        ASSERT_TRUE(run.transfer) << view.text();
    }
    expectExactlyTheChangedFiles(image, image.string() + ".map");
}

}  // namespace
}  // namespace sectorama
