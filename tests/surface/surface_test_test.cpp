// SPDX-License-Identifier: GPL-3.0-or-later
// The surface tests on a virtual machine: where the pieces and blocks are read, what read/write
// mode leaves on the disk, the log, the boxes, abort, and the counts of the queries around a run.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/virtual/virtual_platform.h"
#include "rescue/map_parse.h"
#include "support/forwarding_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/sector_device.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"
#include "surface/queried_smart.h"
#include "surface/surface_run.h"
#include "transfer/transfer_engine.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::patternSectors;
using test::readAt;
using test::RecordingView;
using test::ScriptedMessages;
using test::TempDir;

// Every read's first sector, in order, for the handles the run opens.
struct ReadLog {
    std::vector<int64_t> sectors;
};

class RecordingHandle final : public DeviceHandle {
  public:
    RecordingHandle(HandlePtr inner, ReadLog& log) : inner_(std::move(inner)), log_(log) {}
    std::size_t read(std::span<uint8_t> buf) override {
        log_.sectors.push_back(static_cast<int64_t>(at_ / 512));
        return inner_->read(buf);
    }
    std::size_t write(std::span<const uint8_t> buf) override { return inner_->write(buf); }
    bool seek(uint64_t byteOffset) override {
        at_ = byteOffset;
        return inner_->seek(byteOffset);
    }
    bool flush() override { return inner_->flush(); }
    std::optional<uint64_t> size() override { return inner_->size(); }
    bool lock() override { return inner_->lock(); }
    std::optional<DiskGeometry> geometry() override { return inner_->geometry(); }
    std::optional<VolumeBitmap> volumeBitmap() override { return inner_->volumeBitmap(); }
    bool truncate(uint64_t n) override { return inner_->truncate(n); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    HandleKind kind() const override { return inner_->kind(); }

  private:
    HandlePtr inner_;
    ReadLog& log_;
    uint64_t at_ = 0;
};

class ReadRecordingPlatform final : public test::ForwardingPlatform {
  public:
    using ForwardingPlatform::ForwardingPlatform;
    ReadLog reads;
    OpenResult open(std::string_view path, const OpenRequest& request) override {
        return wrapped(ForwardingPlatform::open(path, request));
    }
    OpenResult openIdentified(const DeviceIdentity& device, const OpenRequest& request) override {
        return wrapped(ForwardingPlatform::openIdentified(device, request));
    }

  private:
    OpenResult wrapped(OpenResult opened) {
        if (opened.ok())
            opened.handle = std::make_unique<RecordingHandle>(std::move(opened.handle), reads);
        return opened;
    }
};

// Answers the queries around a run from a script; counts what the run asked of it.
class ScriptedHost final : public SurfaceTestHost {
  public:
    std::vector<SmartSnapshot> snapshots;  // the last one repeats
    int queries = 0;
    int topmostLeft = 0;
    int quickStarted = 0;
    RecordingView* view = nullptr;  // where leaving the top is noted, to check its order
    SmartSnapshot querySmart() override {
        const auto i = static_cast<std::size_t>(queries++);
        return snapshots[std::min(i, snapshots.size() - 1)];
    }
    void quickTestStarted() override { ++quickStarted; }
    void stopStayingOnTop() override {
        ++topmostLeft;
        if (view != nullptr) view->lines.push_back("<not on top>");
    }
};

// Disk 0 of `sectors` sectors holding the sector pattern, with the keys given.
struct Machine {
    explicit Machine(int64_t sectors, std::map<std::string, std::string> keys = {},
                     bool ntPlatform = true) {
        MachineBuilder builder(dir.path());
        if (!ntPlatform) builder.setMachine("nt", "no");
        builder.addDisk(0, static_cast<uint64_t>(sectors), {}, keys);
        builder.write();
        image = builder.diskImage(0);
        test::writePatternImage(image, static_cast<uint64_t>(sectors),
                                static_cast<uint64_t>(sectors));
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        inner = std::move(loaded.platform);
        platform = std::make_unique<ReadRecordingPlatform>(*inner);
        host.snapshots = {{0, 0, sectors}};
    }
    SurfaceRun run(const SurfaceTestSettings& settings) {
        return runSurfaceTest(*platform, messages, view, host, settings);
    }
    std::vector<uint8_t> sectorsOnDisk(int64_t first, int64_t count) const {
        return readAt(image, static_cast<uint64_t>(first) * 512,
                      static_cast<std::size_t>(count) * 512);
    }
    TempDir dir;
    std::filesystem::path image;
    std::unique_ptr<Platform> inner;
    std::unique_ptr<ReadRecordingPlatform> platform;
    RecordingView view;
    ScriptedMessages messages;
    ScriptedHost host;
};

// Clicks Abort while pass or block k runs: the loop's pumps follow the one after the progress
// bar got its maximum.
void abortInPass(RecordingView& view, int k) {
    view.onPump = [&view, k, loopPumps = 0](int) mutable {
        if (view.progressMax > 0 && ++loopPumps == k + 1) view.abortField = true;
    };
}

SurfaceTestSettings fullTest(int64_t blockSectors, bool readWrite) {
    return {SurfaceTestKind::Full, readWrite, blockSectors, "0", {}};
}

const SurfaceTestSettings kQuick{SurfaceTestKind::Quick, false, 64, "0", {}};

std::vector<std::string> linesFrom(const std::vector<std::string>& lines,
                                   const std::string& first) {
    const auto at = std::find(lines.begin(), lines.end(), first);
    return {at, lines.end()};
}

// 100 sectors in blocks of 8: 12 blocks and a rest of 4. Sectors 17 (block 3) and 60 (block 8)
// cannot be read; neither can 98, in the rest. Their blocks count; in read/write mode the three
// sectors alone get 0xF6, and every readable sector is written back as it was.
TEST(FullSurfaceTest, UnreadableSectorsCountTheirBlocksAndAloneGetFillerInReadWriteMode) {
    for (const bool readWrite : {false, true}) {
        SCOPED_TRACE(readWrite ? "read/write" : "read-only");
        Machine m(100, {{"unreadable", "17, 60, 98"}});
        const SurfaceRun run = m.run(fullTest(8, readWrite));
        ASSERT_TRUE(run.full);
        EXPECT_EQ(run.full->blocksNotRead, 3);
        EXPECT_FALSE(run.clean());
        EXPECT_EQ(linesFrom(m.view.lines, "Number of sectors to read: 100"),
                  (std::vector<std::string>{
                      "Number of sectors to read: 100",
                      readWrite ? "Starting read/write test ... " : "Starting read-only test ... ",
                      "Block size:8", "Blocks to read:12", "count = 13", "4", "rest bytes: 2048",
                      "rest bytes read:1024", "Flushing cache request sent ... ",
                      "Closing file request sent ... ", "Blocks not read:3 (8 sectors/block)",
                      "Unreadable sectors:3"}));
        EXPECT_EQ(
            m.messages.texts(),
            (std::vector<std::string>{"One or more errors occurred while reading the drive! "}));
        const std::vector<uint8_t> filler(512, 0xF6);
        for (int64_t sector = 0; sector < 100; ++sector) {
            const bool bad = sector == 17 || sector == 60 || sector == 98;
            EXPECT_EQ(m.sectorsOnDisk(sector, 1),
                      readWrite && bad ? filler : patternSectors(static_cast<uint64_t>(sector), 1))
                << "sector " << sector;
        }
        EXPECT_EQ(m.host.queries, 2);
        EXPECT_EQ(m.view.running, (std::vector<bool>{true, false}));
        EXPECT_EQ(m.view.statuses.back(), "Ready.");

        // The run leaves a rescue map of the disk: the unreadable sectors as ddrescue would retry
        // them, everything else read.
        std::vector<std::filesystem::path> maps;
        for (const auto& entry : std::filesystem::directory_iterator(m.platform->rescueMapFolder()))
            maps.push_back(entry.path());
        ASSERT_EQ(maps.size(), 1u);
        const MapParse parsed = parseRescueMap(test::readText(maps.front()));
        ASSERT_TRUE(parsed.map) << parsed.message();
        using A = MapArea;
        EXPECT_EQ(
            parsed.map->areas,
            (std::vector<MapArea>{
                A{0, 17 * 512, AreaStatus::Finished}, A{17 * 512, 512, AreaStatus::BadSector},
                A{18 * 512, 42 * 512, AreaStatus::Finished},
                A{60 * 512, 512, AreaStatus::BadSector},
                A{61 * 512, 37 * 512, AreaStatus::Finished},
                A{98 * 512, 512, AreaStatus::BadSector}, A{99 * 512, 512, AreaStatus::Finished}}));
        std::filesystem::remove(maps.front());
    }
}

TEST(FullSurfaceTest, ABlockThatCannotBeWrittenBackIsReportedAsALostWrite) {
    Machine m(64, {{"unwritable", "20"}});
    const SurfaceRun run = m.run(fullTest(16, true));
    ASSERT_TRUE(run.full);
    EXPECT_EQ(run.full->blocksNotRead, 0);
    EXPECT_EQ(run.full->blocksNotWritten, 1);
    EXPECT_FALSE(run.clean());
    const std::vector<std::string> tail(m.view.lines.end() - 2, m.view.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Unreadable sectors:0",
                                              "Blocks not written:1 (16 sectors/block)"}));
    EXPECT_EQ(m.messages.texts(),
              (std::vector<std::string>{"One or more errors occurred while writing! "}));
}

// Abort during block 10 makes block 11 the last; the rest follows it at 11 x B. An aborted
// run keeps its error count to the log, and no rescue pass follows it: block 1's failed stretch is
// left untrimmed. The engine may have read ahead past block 11 by then; what it read there is
// dropped, and the rest is the last read.
TEST(FullSurfaceTest, AbortDuringBlockTenEndsAfterBlockElevenAndReadsTheRestThere) {
    Machine m(8 * 30 + 5, {{"unreadable", "3"}});
    abortInPass(m.view, 10);
    const SurfaceRun run = m.run(fullTest(8, false));
    ASSERT_TRUE(run.full);
    EXPECT_TRUE(run.full->aborted);
    const std::vector<int64_t>& reads = m.platform->reads.sectors;
    ASSERT_GE(reads.size(), 12u);
    for (int64_t k = 0; k < 11; ++k) EXPECT_EQ(reads[static_cast<std::size_t>(k)], 8 * k);
    EXPECT_EQ(reads.back(), 88);  // the rest
    EXPECT_NE(std::find(m.view.lines.begin(), m.view.lines.end(), "count = 31"),
              m.view.lines.end());
    EXPECT_EQ(
        linesFrom(m.view.lines, "Blocks not read:1 (8 sectors/block)"),
        (std::vector<std::string>{"Blocks not read:1 (8 sectors/block)", "Unreadable sectors:8",
                                  "The test was aborted before its end."}));
    EXPECT_TRUE(m.messages.texts().empty());
    EXPECT_FALSE(m.view.abortField) << "the run ends by emptying the abort field";
    EXPECT_FALSE(run.clean());
}

TEST(FullSurfaceTest, AFirstBlockThatGivesNothingEndsTheRunAndClosesTheWindow) {
    Machine m(64, {{"unreadable", "0"}});
    const SurfaceRun run = m.run(fullTest(8, true));
    EXPECT_EQ(run.end, RunEnd::CloseWindow);
    EXPECT_EQ(m.messages.texts(),
              (std::vector<std::string>{" Sectorama can not read the disk!      \r\n"
                                        " Restart Sectorama and try again ...   "}));
    EXPECT_EQ(m.view.lines.back(), "Blocks to read:8");
    EXPECT_EQ(m.host.queries, 1) << "no query after a test that did not run";
    EXPECT_EQ(m.sectorsOnDisk(0, 64), patternSectors(0, 64)) << "nothing written";
}

// S < B: no whole block, the rest alone, and a progress bar that still has a maximum.
TEST(FullSurfaceTest, ADiskSmallerThanABlockIsReadAsTheRestAlone) {
    Machine m(5);
    const SurfaceRun run = m.run(fullTest(8, false));
    ASSERT_TRUE(run.full);
    EXPECT_TRUE(run.clean());
    EXPECT_EQ(m.platform->reads.sectors, (std::vector<int64_t>{0}));
    EXPECT_EQ(m.view.progressMax, 1);
    EXPECT_EQ(m.view.progressValue, 1);
}

// The positions of a 156,296,385-sector disk, worked out without reading it.
TEST(FullSurfaceTest, BlockArithmeticOnALargeDisk) {
    struct Case {
        int64_t blockSectors, blocks, rest, lastBlockFirst, restFirst;
    };
    const Case cases[] = {
        {64, 2442131, 1, 156296320, 156296384},
        {1, 156296385, 0, 156296384, 156296385},
        {7, 22328055, 0, 156296378, 156296385},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockSectors);
        const TransferPlan plan = planTransfer(156296385, c.blockSectors);
        EXPECT_EQ(plan.blocks, c.blocks);
        EXPECT_EQ(plan.restSectors, c.rest);
        EXPECT_EQ(plan.blockFirstSector(plan.blocks), c.lastBlockFirst);
        EXPECT_EQ(plan.restFirstSector(plan.blocks), c.restFirst);
        EXPECT_EQ(plan.restBytes(), c.rest * 512);
    }
    // Past 2^31 sectors the positions stay whole.
    const TransferPlan huge = planTransfer(int64_t{5} << 31, 64);
    EXPECT_EQ(huge.blockFirstSector(huge.blocks) * 512, ((int64_t{5} << 31) - 64) * 512);
}

TEST(QuickSurfaceTest, PiecesAreClippedToTheDisk) {
    struct Case {
        int64_t diskSectors, passesDone;
        QuickPiece head, tail;
    };
    const Case cases[] = {
        {156296385, 0, {0, 128}, {156296257, 128}},
        {156296385, 10, {1280, 128}, {156296385 - 1408, 128}},
        {156296385, 9999, {1279872, 128}, {156296385 - 1280000, 128}},
        {300, 0, {0, 128}, {172, 128}},
        {300, 2, {256, 44}, {0, 44}},
        {300, 3, {384, 0}, {0, 0}},  // both outside: skipped
        {0, 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.diskSectors) + " pass " + std::to_string(c.passesDone + 1));
        const QuickPass pass = quickPass(c.diskSectors, c.passesDone);
        EXPECT_EQ(pass.head, c.head);
        EXPECT_EQ(pass.tail, c.tail);
    }
}

TEST(QuickSurfaceTest, ASmallDiskIsReadInsideItsEndsOnly) {
    for (const int64_t sectors : {int64_t{300}, int64_t{0}}) {
        SCOPED_TRACE(sectors);
        Machine m(300);
        m.host.snapshots = {{0, 0, sectors}};
        const SurfaceRun run = m.run(kQuick);
        ASSERT_TRUE(run.quick);
        EXPECT_TRUE(run.clean());
        const std::vector<int64_t> expected =
            sectors == 0 ? std::vector<int64_t>{} : std::vector<int64_t>{0, 172, 128, 44, 256, 0};
        EXPECT_EQ(m.platform->reads.sectors, expected);
        EXPECT_EQ(linesFrom(m.view.lines,
                            "Opened_Disk_Handle for Drive \\\\.\\PhysicalDrive0 = Success ..."),
                  (std::vector<std::string>{
                      "Opened_Disk_Handle for Drive \\\\.\\PhysicalDrive0 = Success ...",
                      "Starting read-only test (Quick) ... ", "count = 10001",
                      "Closing file request sent ... ", "Blocks not read:0 (64 sectors/block)"}));
        EXPECT_EQ(m.host.quickStarted, 1);
        EXPECT_TRUE(m.messages.texts().empty());
    }
}

// The quick test of m's disk of S sectors was aborted and pass `last` (from 1) was its last, both
// of its pieces read: the head at 128 x (last - 1), the tail at S - 128 x last.
void expectAbortedAfterPass(const Machine& m, const SurfaceRun& run, int64_t sectors,
                            int64_t last) {
    ASSERT_TRUE(run.quick);
    EXPECT_TRUE(run.quick->aborted);
    EXPECT_EQ(run.quick->passesDone, last);
    const std::vector<int64_t>& reads = m.platform->reads.sectors;
    ASSERT_EQ(reads.size(), static_cast<std::size_t>(2 * last));
    EXPECT_EQ(reads[reads.size() - 2], kQuickPieceSectors * (last - 1));
    EXPECT_EQ(reads.back(), sectors - kQuickPieceSectors * last);
}

// Abort during pass 10: pass 11 is the last, its head at 1,280 and its tail at S - 1,408; a
// failed read still brings the box.
TEST(QuickSurfaceTest, AbortDuringPassTenEndsAfterPassEleven) {
    const int64_t sectors = 4000;
    Machine m(sectors, {{"unreadable", "1280"}});
    abortInPass(m.view, 10);
    const SurfaceRun run = m.run(kQuick);
    expectAbortedAfterPass(m, run, sectors, 11);
    EXPECT_NE(std::find(m.view.lines.begin(), m.view.lines.end(), "count = 10001"),
              m.view.lines.end());
    EXPECT_EQ(linesFrom(m.view.lines, "Blocks not read:1 (64 sectors/block)"),
              (std::vector<std::string>{"Blocks not read:1 (64 sectors/block)",
                                        "The test was aborted before its end."}));
    EXPECT_EQ(m.messages.texts(),
              (std::vector<std::string>{"One or more errors occurred while reading the drive! "}));
}

// A read that hangs on a failing sector is waited for off the caller's thread: the view idles
// meanwhile (a window paints and takes Abort), and an Abort taken then ends the test as one taken
// at a pump does: during pass 11, so pass 12 is the last.
TEST(QuickSurfaceTest, AReadThatHangsLetsTheViewIdleAndAnAbortThenEndsAfterTheNextPass) {
    const int64_t sectors = 4000;
    Machine m(sectors);
    auto medium = std::make_shared<test::SectorMedium>();
    medium->bytes = m.sectorsOnDisk(0, sectors);
    medium->stuckSector = 1280;  // pass 11's head
    m.platform->serve(R"(\\.\PhysicalDrive0)",
                      [medium] { return std::make_unique<test::SectorDevice>(medium); });
    int idlesWhileStuck = 0;
    m.view.onIdle = [&](int) {
        if (!medium->stuck() || ++idlesWhileStuck < 2) return;
        m.view.abortField = true;
        medium->release();
    };
    const SurfaceRun run = m.run(kQuick);
    EXPECT_FALSE(medium->gate.expired()) << "the read hung on the caller's thread";
    EXPECT_GE(idlesWhileStuck, 2);
    expectAbortedAfterPass(m, run, sectors, 12);
    EXPECT_EQ(m.platform->reads.sectors[20], 1280);
    EXPECT_EQ(linesFrom(m.view.lines, "count = 10001"),
              (std::vector<std::string>{"count = 10001", "Closing file request sent ... ",
                                        "Blocks not read:0 (64 sectors/block)",
                                        "The test was aborted before its end."}));
    EXPECT_TRUE(m.messages.texts().empty());
    EXPECT_EQ(m.view.statuses.back(), "Ready.");
}

TEST(SurfaceTestRun, ADiskThatCannotBeOpenedClosesTheWindowWithoutASecondQuery) {
    for (const SurfaceTestSettings& settings : {kQuick, fullTest(64, true)}) {
        Machine m(64, {{"open", "denied"}});
        const SurfaceRun run = m.run(settings);
        EXPECT_EQ(run.end, RunEnd::CloseWindow);
        EXPECT_EQ(m.messages.texts(),
                  (std::vector<std::string>{"Error opening the drive.\r\nClose some applications "
                                            "and try again."}));
        EXPECT_EQ(m.host.queries, 1);
        EXPECT_TRUE(m.platform->reads.sectors.empty());
    }
}

// The counts of the two queries: a rise is logged and shown, the window leaving the top first;
// a fall says nothing.
TEST(SurfaceTestRun, RisingCountsAreLoggedAndShownAfterTheTest) {
    struct Case {
        const char* name;
        SmartSnapshot before, after;
        std::vector<std::string> tail;  // the log after the test's last line
        std::vector<std::string> boxes;
        std::vector<MsgIcon> icons;
    };
    const Case cases[] = {
        {"reallocated 0 to 3",
         {0, 0, 64},
         {3, 0, 64},
         {"<not on top>", "3 sector have been reallocated and added to spare pool ... "},
         {"3 BAD sectors were reallocated\r\nand replaced."},
         {MsgIcon::Information}},
        {"pending 9 to 12",
         {0, 9, 64},
         {0, 12, 64},
         {"<not on top>", "3 sector(s) pending for reallocation! "},
         {"3 sector(s) pending for reallocation!\r\nPlease run a full read/write test."},
         {MsgIcon::Warning}},
        {"pending 12 to 9", {0, 12, 64}, {0, 9, 64}, {}, {}, {}},
        {"both, past 256",
         {10, 1, 64},
         {310, 301, 64},
         {"<not on top>", "300 sector have been reallocated and added to spare pool ... ",
          "<not on top>", "300 sector(s) pending for reallocation! "},
         {"300 BAD sectors were reallocated\r\nand replaced.",
          "300 sector(s) pending for reallocation!\r\nPlease run a full read/write test."},
         {MsgIcon::Information, MsgIcon::Warning}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m(64);
        m.host.snapshots = {c.before, c.after};
        m.host.view = &m.view;
        m.run(fullTest(64, false));
        std::vector<std::string> expected{"Blocks not read:0 (64 sectors/block)",
                                          "Unreadable sectors:0"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(linesFrom(m.view.lines, "Blocks not read:0 (64 sectors/block)"), expected);
        EXPECT_EQ(m.messages.texts(), c.boxes);
        std::vector<MsgIcon> icons;
        for (const auto& shown : m.messages.shown) icons.push_back(shown.icon);
        EXPECT_EQ(icons, c.icons);
    }
}

// Only a read/write full test writes, so only it asks; its answer decides.
TEST(SurfaceTestRun, AReadWriteTestIsConfirmedFirst) {
    const std::string question =
        "Every block of \\\\.\\PhysicalDrive3 will be read and written back in place; sectors "
        "that cannot be read are overwritten with bytes 0xF6.";
    struct Case {
        const char* name;
        SurfaceTestSettings settings;
        MsgAnswer answer;
        bool asked;
        bool confirmed;
    };
    const Case cases[] = {
        {"read/write, Ok", {SurfaceTestKind::Full, true, 64, "3", {}}, MsgAnswer::Ok, true, true},
        {"read/write, Cancel",
         {SurfaceTestKind::Full, true, 64, "3", {}},
         MsgAnswer::Cancel,
         true,
         false},
        {"read-only", {SurfaceTestKind::Full, false, 64, "3", {}}, MsgAnswer::Cancel, false, true},
        {"quick", {SurfaceTestKind::Quick, true, 64, "3", {}}, MsgAnswer::Cancel, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        messages.answers = {c.answer};
        EXPECT_EQ(readWriteTestConfirmed(c.settings, messages), c.confirmed);
        ASSERT_EQ(messages.shown.size(), c.asked ? 1u : 0u);
        if (!c.asked) continue;
        EXPECT_EQ(messages.shown[0].text, question);
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
    }
}

TEST(SurfaceTestRun, BlockSizeTextsOutsideOneToSixtyFourAreRefused) {
    struct Case {
        const char* text;
        std::optional<int64_t> size;
    };
    const Case cases[] = {{"64", 64},
                          {"1", 1},
                          {" 8 ", 8},
                          {"0", std::nullopt},
                          {"65", std::nullopt},
                          {"", std::nullopt},
                          {"1.5", std::nullopt},
                          {"-1", std::nullopt},
                          {"abc", std::nullopt},
                          {"640", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedMessages messages;
        EXPECT_EQ(testBlockSizeOrWarn(c.text, messages), c.size);
        EXPECT_EQ(messages.texts().size(), c.size ? 0u : 1u);
    }
    // The run itself refuses a size out of range before it queries or opens anything.
    Machine m(64);
    const SurfaceRun run = m.run(fullTest(0, true));
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(m.messages.texts(), (std::vector<std::string>{kBlockSizeRefused}));
    EXPECT_EQ(m.host.queries, 0);
}

// The live remapping drive: a read/write test over three unreadable sectors reallocates them,
// and the query after the test says so, on the NT family and through the older systems' driver
// alike.
TEST(SurfaceTestRun, ARemappingDriveReportsWhatTheTestReallocated) {
    struct Case {
        bool readWrite;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {true, {"3 sector have been reallocated and added to spare pool ... "}},
        {false, {"3 sector(s) pending for reallocation! "}},
    };
    for (const bool nt : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.readWrite ? "read/write" : "read-only") +
                         (nt ? ", NT" : ", older systems"));
            Machine m(256, {{"unreadable", "10, 100, 200"}, {"remap", "yes"}}, nt);
            SmartQueries queries(*m.platform, m.messages, [] {});
            QueriedSmart smart(queries, 0);
            const SurfaceRun run =
                runSurfaceTest(*m.platform, m.messages, m.view, smart, fullTest(64, c.readWrite));
            EXPECT_EQ(linesFrom(m.view.lines, "Blocks not read:3 (64 sectors/block)"),
                      (std::vector<std::string>{"Blocks not read:3 (64 sectors/block)",
                                                "Unreadable sectors:3", c.tail[0]}));
            EXPECT_EQ(m.view.lines.back(), c.tail[0]);
            EXPECT_EQ(m.messages.texts().back(),
                      c.readWrite ? "3 BAD sectors were reallocated\r\nand replaced."
                                  : "3 sector(s) pending for reallocation!\r\nPlease run a full "
                                    "read/write test.");
            EXPECT_EQ(c.readWrite ? run.reallocatedDuringTest : run.pendingDuringTest, 3u);
        }
    }
}

}  // namespace
}  // namespace sectorama
