// SPDX-License-Identifier: GPL-3.0-or-later
// The rescue on a disk that fails in the kernel as a dying drive does (the faildisk fixture: a
// FUSE file whose chosen sectors fail with EIO, under a loop device): image creation, disk copy
// and the full surface test lose exactly the unreadable sectors, a bad sector in the first FAT
// costs the analysis nothing, a large bad area costs few failed reads, and a killed run carries on
// from its map.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "device/device_paths.h"
#include "diskcopy/disk_copy.h"
#include "fsanalysis/cluster_analysis.h"
#include "imaging/create_image.h"
#include "platform/linux/linux_platform.h"
#include "rescue/map_parse.h"
#include "support/cli_run.h"
#include "support/failing_disk.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"
#include "surface/surface_run.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::ByteRange;
using test::FailingDisk;
using test::FailingDiskOptions;
using test::sectorRange;

constexpr uint64_t kMiB = 1ull << 20;

// A FAT32 volume of `bytes` whose free data area holds noise (so that a sector left unwritten
// never looks like a read one), and where its first FAT starts.
struct Volume {
    fs::path file;
    uint64_t firstFatSector = 0;
    uint64_t sectorsPerFat = 0;
};

Volume makeVolume(const fs::path& file, uint64_t bytes) {
    std::ofstream(file, std::ios::binary).close();
    fs::resize_file(file, bytes);
    const auto made = test::runTool({"mkfs.vfat", "-F", "32", "-s", "1", "-n", "RESCUE", file});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    const std::vector<uint8_t> boot = test::readAt(file, 0, 512);
    Volume v{file, uint64_t{boot[14]} | uint64_t{boot[15]} << 8,
             uint64_t{boot[36]} | uint64_t{boot[37]} << 8 | uint64_t{boot[38]} << 16};
    const uint64_t dataStart = v.firstFatSector + boot[16] * v.sectorsPerFat;
    const uint64_t noiseFrom = (dataStart + 1) * 512;  // past the root folder's cluster
    test::writeAt(file, noiseFrom, test::noise(static_cast<std::size_t>(bytes - noiseFrom), 7));
    return v;
}

// The source as a rescue should give it: every byte as it is, each bad range as 0xF6.
std::vector<uint8_t> rescued(const fs::path& file, uint64_t bytes,
                             const std::vector<ByteRange>& bad) {
    std::vector<uint8_t> expected = test::readAt(file, 0, static_cast<std::size_t>(bytes));
    for (const ByteRange& r : bad) {
        std::fill(expected.begin() + static_cast<std::ptrdiff_t>(r.begin),
                  expected.begin() + static_cast<std::ptrdiff_t>(std::min(r.end, bytes)), 0xF6);
    }
    return expected;
}

// The map's bad-sector areas: exactly the bad ranges, everything else finished.
std::vector<MapArea> expectedAreas(uint64_t bytes, std::vector<ByteRange> bad) {
    std::sort(bad.begin(), bad.end(), [](auto a, auto b) { return a.begin < b.begin; });
    std::vector<MapArea> areas;
    uint64_t at = 0;
    for (const ByteRange& r : bad) {
        appendArea(areas, {at, r.begin - at, AreaStatus::Finished});
        appendArea(areas, {r.begin, r.end - r.begin, AreaStatus::BadSector});
        at = r.end;
    }
    appendArea(areas, {at, bytes - at, AreaStatus::Finished});
    return areas;
}

std::vector<MapArea> mapAreas(const fs::path& map) {
    const MapParse parsed = parseRescueMap(test::readText(map));
    EXPECT_TRUE(parsed.map) << parsed.message();
    return parsed.map ? parsed.map->areas : std::vector<MapArea>{};
}

class FailingDiskRescue : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = test::missingFailingDiskSupport(); !missing.empty())
            GTEST_SKIP() << missing;
        if (!test::haveTool("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat is not installed";
        LinuxPlatformOptions options;
        options.settingsFile = (temp_ / "registry.ini").string();
        options.rescueMapFolder = (temp_ / "maps").string();
        options.smartLogFolder = (temp_ / "smart").string();
        platform_ = makeLinuxPlatform(options);
    }

    std::string driveOn(const std::string& node) {
        for (const DriveEntry& d : platform_->drives()) {
            const auto device = platform_->identify(volumePath(d.drive));
            if (device && device->device == node) return d.drive;
        }
        return {};
    }
    std::string diskOn(const std::string& node) {
        for (int n = 0; n < 64; ++n) {
            const auto device = platform_->identify(diskPath(std::to_string(n)));
            if (!device) break;
            if (device->device == node) return std::to_string(n);
        }
        return {};
    }

    // Analyses the volume on `node` and images it; the plan it ran.
    ImageCreationPlan image(const std::string& node, ImageKind kind, const fs::path& file,
                            RescueChoice choice = {}) {
        const std::string drive = driveOn(node);
        EXPECT_FALSE(drive.empty()) << "no letter for " << node;
        VolumeAnalysis analysis;
        DetailRows details;
        analyseVolume(*platform_, messages_, drive, analysis, details, ".");
        ImageCreationPlan plan{drive, kind, analysis.sizes, analysis.kind, file.string(), {}};
        MapRequest request;
        request.rescue = choice;
        const auto onPump = view_.onPump;  // what the test asked of this run
        view_ = {};
        view_.onPump = onPump;
        run_ = createImage(*platform_, messages_, view_, plan, request);
        return plan;
    }

    test::TempDir temp_;
    std::unique_ptr<Platform> platform_;
    test::ScriptedMessages messages_;
    test::RecordingView view_;
    OperationRun run_;
};

// Scattered bad sectors, a bad run across a block boundary, bad sectors at the start of the
// first FAT (in the block that also holds the boot sector, FSInfo and the backup boot sector):
// the image holds every readable sector, 0xF6 in the bad ones alone, and its map names exactly
// those. The analysis takes the bad FAT sectors from the second FAT, so the truncated image is as
// long as the undamaged volume's.
TEST_F(FailingDiskRescue, ImageCreationLosesOnlyTheUnreadableSectors) {
    const uint64_t bytes = 40 * kMiB;
    const Volume volume = makeVolume(temp_ / "volume.img", bytes);
    int64_t undamagedTruncated = 0;
    {
        FailingDisk clean(volume.file, {});
        ASSERT_EQ(clean.problem(), "");
        const ImageCreationPlan plan = image(clean.node(), ImageKind::Truncated, temp_ / "t.RAWT");
        ASSERT_TRUE(plan.sizes);
        undamagedTruncated = plan.sizes->truncatedSectors;
    }
    struct Case {
        const char* name;
        std::vector<ByteRange> bad;
    };
    const Case cases[] = {
        {"scattered sectors",
         {sectorRange(7000, 1), sectorRange(9000, 1), sectorRange(9050, 1), sectorRange(70000, 1)}},
        {"a run across a block boundary", {sectorRange(64 * 200 - 3, 7)}},
        {"the first FAT's first sectors", {sectorRange(volume.firstFatSector, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingDisk disk(volume.file, {c.bad});
        ASSERT_EQ(disk.problem(), "");
        const fs::path complete = temp_ / "c.RAWC";
        image(disk.node(), ImageKind::Complete, complete);
        ASSERT_TRUE(run_.transfer) << view_.text() << testing::PrintToString(messages_.texts());
        uint64_t badSectors = 0;
        for (const ByteRange& r : c.bad) badSectors += (r.end - r.begin) / 512;
        EXPECT_NE(view_.text().find("Unreadable sectors:" + std::to_string(badSectors) + "\r\n"),
                  std::string::npos)
            << view_.text();
        EXPECT_TRUE(test::readAt(complete, 0, bytes) == rescued(volume.file, bytes, c.bad));
        EXPECT_EQ(mapAreas(complete.string() + ".map"), expectedAreas(bytes, c.bad));

        const ImageCreationPlan plan = image(disk.node(), ImageKind::Truncated, temp_ / "t.RAWT");
        ASSERT_TRUE(plan.sizes);
        EXPECT_EQ(plan.sizes->truncatedSectors, undamagedTruncated);
        fs::remove(complete);
    }
}

// A disk copy and the full surface test over the same kind of damage: the copy holds every
// readable sector; the read-only test maps exactly the bad sectors whatever its block size; the
// read/write test writes back exactly what it read, and 0xF6 over the bad sectors alone.
TEST_F(FailingDiskRescue, DiskCopyAndSurfaceTestLoseOnlyTheUnreadableSectors) {
    const uint64_t bytes = 8 * kMiB;
    const fs::path source = test::sparseImage(temp_ / "source.img", bytes);
    test::writeAt(source, 0, test::noise(bytes, 3));
    const std::vector<ByteRange> bad{sectorRange(100, 1), sectorRange(64 * 50 - 2, 4),
                                     sectorRange(10000, 2)};
    FailingDisk disk(source, {bad});
    ASSERT_EQ(disk.problem(), "");
    {
        SCOPED_TRACE("disk copy");
        test::LoopDevice target(test::sparseImage(temp_ / "target.img", bytes));
        ASSERT_TRUE(target.attached()) << target.problem();
        const std::string from = diskOn(disk.node());
        const std::string to = diskOn(target.node());
        MapRequest request;
        request.path = (temp_ / "copy.map").string();
        view_ = {};
        const OperationRun run =
            copyDisk(*platform_, messages_, view_,
                     {from, to, {}, {}, static_cast<int64_t>(bytes / 512)}, request);
        ASSERT_TRUE(run.transfer) << view_.text();
        EXPECT_TRUE(test::readAt(temp_ / "target.img", 0, bytes) == rescued(source, bytes, bad));
        EXPECT_EQ(mapAreas(temp_ / "copy.map"), expectedAreas(bytes, bad));
    }
    for (const int64_t blockSectors : {1, 8, 64}) {
        SCOPED_TRACE("read-only test, block size " + std::to_string(blockSectors));
        fs::remove_all(temp_ / "maps");
        SurfaceTestSettings settings{
            SurfaceTestKind::Full, false, blockSectors, diskOn(disk.node()), {}};
        view_ = {};
        fullTest(*platform_, messages_, view_, settings, static_cast<int64_t>(bytes / 512));
        const std::vector<fs::path> maps = {fs::directory_iterator(temp_ / "maps"), {}};
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_EQ(mapAreas(maps.front()), expectedAreas(bytes, bad)) << view_.text();
    }
    {
        SCOPED_TRACE("read/write test");
        const std::vector<uint8_t> expected = rescued(source, bytes, bad);
        SurfaceTestSettings settings{SurfaceTestKind::Full, true, 64, diskOn(disk.node()), {}};
        view_ = {};
        fullTest(*platform_, messages_, view_, settings, static_cast<int64_t>(bytes / 512));
        disk.stop();
        EXPECT_TRUE(test::readAt(source, 0, bytes) == expected) << view_.text();
    }
}

// An image over a good one, aborted halfway: the good image stays as it was, a user's file of the
// partial image's name stays untouched, and the run's own partial image waits beside them with a
// map that says what it holds. Carried on, it replaces the good one.
TEST_F(FailingDiskRescue, AnAbortedImageKeepsTheOldOneAndTouchesNoOtherFile) {
    const uint64_t bytes = 40 * kMiB;
    const Volume volume = makeVolume(temp_ / "volume.img", bytes);
    FailingDisk disk(volume.file, {});
    ASSERT_EQ(disk.problem(), "");
    const fs::path file = temp_ / "c.RAWC";
    const std::vector<uint8_t> old(3 * kMiB, 0xAA);
    const std::vector<uint8_t> users(kMiB, 0xBB);
    test::writeAt(test::sparseImage(file, old.size()), 0, old);
    test::writeAt(test::sparseImage(file.string() + ".partial", users.size()), 0, users);
    view_.onPump = [this](int pump) {
        if (pump == 200) view_.abortField = true;
    };
    const ImageCreationPlan plan = image(disk.node(), ImageKind::Complete, file);
    ASSERT_TRUE(run_.transfer);
    EXPECT_TRUE(run_.transfer->aborted);
    EXPECT_TRUE(test::readAt(file, 0, old.size() + 1) == old);
    EXPECT_TRUE(test::readAt(file.string() + ".partial", 0, users.size() + 1) == users);
    fs::path partial;
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
        if (entry.path().filename().string().starts_with("c.RAWC.partial-") &&
            entry.path().extension() != ".map")
            partial = entry.path();
    }
    ASSERT_FALSE(partial.empty()) << view_.text();
    EXPECT_EQ((fs::status(partial).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<MapArea> areas = mapAreas(partial.string() + ".map");
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].status, AreaStatus::Finished);
    EXPECT_EQ(areas[1].status, AreaStatus::NonTried);
    EXPECT_TRUE(test::readAt(partial, 0, areas[0].sizeBytes) ==
                test::readAt(volume.file, 0, areas[0].sizeBytes));

    view_.onPump = {};
    image(disk.node(), ImageKind::Complete, file, {true, true, 0});
    ASSERT_TRUE(run_.transfer);
    EXPECT_TRUE(run_.transfer->clean()) << view_.text();
    EXPECT_TRUE(test::readAt(file, 0, bytes + 1) == test::readAt(volume.file, 0, bytes));
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_TRUE(test::readAt(file.string() + ".partial", 0, users.size() + 1) == users);
    (void)plan;
}

// An 8 MiB bad area: the first pass with --no-scrape costs a few failed reads where reading it
// block by block costs hundreds, and leaves the area trimmed to its exact edges; the full run then
// reads each of its sectors once more, and no sector more than three times in all.
TEST_F(FailingDiskRescue, ALargeBadAreaCostsFewFailedReads) {
    const uint64_t bytes = 64 * kMiB;
    const fs::path source = test::sparseImage(temp_ / "source.img", bytes);
    test::writeAt(source, 0, test::noise(bytes, 5));
    const ByteRange area{16 * kMiB + 3 * 512, 24 * kMiB + 5 * 512};
    FailingDisk disk(source, {{area}});
    ASSERT_EQ(disk.problem(), "");
    test::LoopDevice target(test::sparseImage(temp_ / "target.img", bytes));
    ASSERT_TRUE(target.attached()) << target.problem();
    const CopyPlan plan{
        diskOn(disk.node()), diskOn(target.node()), {}, {}, static_cast<int64_t>(bytes / 512)};
    MapRequest request;
    request.path = (temp_ / "copy.map").string();
    request.rescue.scrape = false;
    disk.clearLog();
    copyDisk(*platform_, messages_, view_, plan, request);
    EXPECT_LE(disk.failedReads(), 30u);
    EXPECT_EQ(mapAreas(temp_ / "copy.map"),
              (std::vector<MapArea>{
                  {0, area.begin, AreaStatus::Finished},
                  {area.begin, 512, AreaStatus::BadSector},
                  {area.begin + 512, area.end - area.begin - 1024, AreaStatus::NonScraped},
                  {area.end - 512, 512, AreaStatus::BadSector},
                  {area.end, bytes - area.end, AreaStatus::Finished}}));
    EXPECT_TRUE(test::readAt(temp_ / "target.img", 0, bytes) == rescued(source, bytes, {area}));

    // Carried on with scraping: every sector of the area is read once more, and only those.
    request.rescue = {true, true, 0};
    disk.clearLog();
    view_ = {};
    copyDisk(*platform_, messages_, view_, plan, request);
    EXPECT_EQ(mapAreas(temp_ / "copy.map"), expectedAreas(bytes, {area})) << view_.text();
    EXPECT_EQ(disk.readsTouching(0, area.begin) + disk.readsTouching(area.end, bytes), 0u);
    EXPECT_EQ(disk.failedReads(), (area.end - area.begin) / 512 - 2);
}

// A run killed (SIGKILL) while it scrapes a slow bad area leaves its partial image and a map that
// says what it holds; --resume reads only what that map leaves and ends with the whole rescue.
TEST_F(FailingDiskRescue, AKilledImageCarriesOnFromItsMap) {
    const uint64_t bytes = 40 * kMiB;
    const Volume volume = makeVolume(temp_ / "volume.img", bytes);
    const ByteRange area = sectorRange(30000, 64);
    FailingDisk disk(volume.file, {{area}, 100});
    ASSERT_EQ(disk.problem(), "");
    // A virtual machine whose volume is the failing file itself, so that the child needs no
    // settings of this machine's.
    test::MachineBuilder machine(temp_ / "machine");
    machine.addImageVolume('c', disk.file());
    machine.write();
    const fs::path image = temp_ / "c.RAWC";
    const std::vector<std::string> words{"--machine",  (temp_ / "machine").string(),
                                         "image",      "create",
                                         "c:",         image.string(),
                                         "--complete", "--yes"};
    {
        test::CliProcess killed(words);
        ASSERT_TRUE(killed.waitFor("count = ")) << killed.err();
        std::this_thread::sleep_for(std::chrono::seconds(2));  // well into the bad area
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.finish(), -1) << killed.err();
    }
    const fs::path partial = image.string() + ".partial";
    ASSERT_TRUE(fs::exists(partial));
    const std::vector<MapArea> saved = mapAreas(partial.string() + ".map");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front(), (MapArea{0, area.begin, AreaStatus::Finished}));

    disk.clearLog();
    std::vector<std::string> resume = words;
    resume.push_back("--resume");
    test::CliProcess carried(resume);
    EXPECT_EQ(carried.finish(), 3) << carried.err();
    EXPECT_NE(carried.err().find("Carrying on from the rescue map"), std::string::npos);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_TRUE(test::readAt(image, 0, bytes) == rescued(volume.file, bytes, {area}));
    EXPECT_EQ(mapAreas(image.string() + ".map"), expectedAreas(bytes, {area}));
    // Only the analysis's reads of the volume's structures and what the map had left.
    const uint64_t pastStructures = (volume.firstFatSector + 2 * volume.sectorsPerFat + 1) * 512;
    EXPECT_EQ(disk.readsTouching(pastStructures, area.begin) + disk.readsTouching(area.end, bytes),
              0u);
}

}  // namespace
}  // namespace sectorama
