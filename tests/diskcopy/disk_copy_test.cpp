// SPDX-License-Identifier: GPL-3.0-or-later
// The disk copy run on a virtual machine: the worked log, unreadable and unwritable blocks,
// failed opens, and the disks the run reaches.
#include <gtest/gtest.h>

#include "diskcopy/disk_copy.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"
#include "support/throwing_platform.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::patternSectors;
using test::readAt;
using test::RecordingView;
using test::ScriptedMessages;
using test::TempDir;

// Disk 0 holds the pattern; disk 1 is filled with 0x5A, the "old contents".
struct Scenario {
    Scenario(uint64_t sourceSectors, uint64_t targetSectors,
             std::map<std::string, std::string> sourceKeys = {},
             std::map<std::string, std::string> targetKeys = {}) {
        MachineBuilder machine(dir.path());
        machine.addDisk(0, sourceSectors, {}, sourceKeys);
        machine.addDisk(1, targetSectors, {}, targetKeys);
        machine.write();
        test::writePatternImage(machine.diskImage(0), sourceSectors, sourceSectors);
        test::writeAt(machine.diskImage(1), 0, std::vector<uint8_t>(targetSectors * 512, 0x5A));
        target = machine.diskImage(1);
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        platform = std::make_unique<test::ThrowingPlatform>(std::move(loaded.platform));
        plan.sourceNumber = "0";
        plan.destinationNumber = "1";
    }
    OperationRun run() { return copyDisk(*platform, messages, view, plan); }
    bool logHas(const std::string& text) const {
        return view.text().find(text) != std::string::npos;
    }

    TempDir dir;
    std::filesystem::path target;
    std::unique_ptr<test::ThrowingPlatform> platform;
    ScriptedMessages messages;
    RecordingView view;
    CopyPlan plan;
};

// The 80 GB disk of the worked example and one past 2 TiB, counted without copying them: an abort
// before the first block makes it the last.
TEST(DiskCopy, LargeDisksAreCountedIn64Bits) {
    struct Case {
        const char* total;
        const char* lines;
    };
    const Case cases[] = {
        {"156296385",
         "Number of sectors to image: 156296385\r\nBlocks to read:2442131\r\ncount = "
         "2442132\r\n1\r\n"
         "rest bytes: 512\r\nrest bytes read:512\r\n"},
        {"4294977750",
         "Number of sectors to image: 4294977750\r\nBlocks to read:67109027\r\ncount = "
         "67109028\r\n22\r\n"
         "rest bytes: 11264\r\nrest bytes read:11264\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        Scenario s(128, 128, {}, {{"geometry", "267350/255/63"}});  // room for the larger one
        s.plan.sectors = std::stoll(c.total);
        s.view.onPump = [&s](int) {
            if (s.view.progressMax > 0) s.view.abortField = true;
        };
        const OperationRun result = s.run();
        EXPECT_EQ(s.view.text(),
                  "Opened_Disk_Handle for Drive \\\\.\\PhysicalDrive0 = Success ...\r\n"
                  "Drive was succesfully locked for exclusive access = True\r\n"
                  "Opened_Disk_Handle for Drive \\\\.\\PhysicalDrive1 = Success ...\r\n"
                  "Drive was succesfully locked for exclusive access = True\r\n" +
                      std::string(c.lines) +
                      "Flushing cache request sent ... \r\n"
                      "Closing file request sent ... \r\n"
                      "Blocks not read:0 (64 sectors/block)\r\n"
                      "Unreadable sectors:0\r\n");
        EXPECT_EQ(
            s.view.statuses,
            (std::vector<std::string>{
                "Trying to open source drive ... ", "Try locking drive for exclusive access ... ",
                "Trying to open destination drive ... ",
                "Try locking drive for exclusive access ... ", "Copying disk ... ", "Ready."}));
        const uint64_t copied = 64 + std::stoull(c.total) % 64;
        EXPECT_EQ(readAt(s.target, 0, copied * 512), patternSectors(0, copied));
        EXPECT_EQ(readAt(s.target, copied * 512, 512), std::vector<uint8_t>(512, 0x5A));
        EXPECT_FALSE(s.view.abortField);
        EXPECT_TRUE(s.messages.shown.empty());
        ASSERT_TRUE(result.transfer) << "a disk was copied, also after an abort";
        EXPECT_TRUE(result.transfer->aborted);
        EXPECT_EQ(s.platform->openHandles(), 0);
    }
}

// Sector 100 (block 2) unreadable on the source, block 4 unwritable on the destination, S a
// multiple of 64: only the unreadable sector is lost, its block counts once.
TEST(DiskCopy, UnreadableAndUnwritableBlocksAreCountedAndReported) {
    Scenario s(400, 400, {{"unreadable", "100"}}, {{"unwritable", "200"}});
    s.plan.sectors = 320;
    const OperationRun result = s.run();
    EXPECT_EQ(readAt(s.target, 0, 64 * 512), patternSectors(0, 64));
    EXPECT_EQ(readAt(s.target, 64 * 512, 36 * 512), patternSectors(64, 36));
    EXPECT_EQ(readAt(s.target, 100 * 512, 512), std::vector<uint8_t>(512, 0xF6));
    EXPECT_EQ(readAt(s.target, 101 * 512, 91 * 512), patternSectors(101, 91));
    EXPECT_EQ(readAt(s.target, 200 * 512, 512),
              std::vector<uint8_t>(512, 0x5A));  // the write stopped there
    EXPECT_EQ(readAt(s.target, 256 * 512, 64 * 512), patternSectors(256, 64));
    EXPECT_EQ(readAt(s.target, 320 * 512, 80 * 512),
              std::vector<uint8_t>(80 * 512, 0x5A));  // beyond S: untouched
    EXPECT_TRUE(s.logHas(
        "count = 6\r\n0\r\nFlushing cache request sent ... \r\nClosing file request sent ... \r\n"
        "Blocks not read:1 (64 sectors/block)\r\nUnreadable sectors:1\r\n"
        "Blocks not written:1 (64 sectors/block)\r\n"))
        << s.view.text();
    EXPECT_EQ(s.messages.texts(),
              (std::vector<std::string>{"One or more errors occurred while reading the drive! ",
                                        "One or more errors occurred while writing! "}));
    ASSERT_TRUE(result.transfer);
    EXPECT_EQ(result.transfer->blocksNotRead, 1);
    EXPECT_EQ(result.transfer->blocksNotWritten, 1);
}

// Long enough that the writer gets many blocks at once and writes them as one piece: a piece
// that meets an unwritable sector is written again block by block, so exactly the blocks holding
// one are counted, and every other block arrives whole.
TEST(DiskCopy, AnUnwritableSectorInsideALongWriteCountsItsBlockOnly) {
    Scenario s(64 * 64, 64 * 64, {}, {{"unwritable", "1000, 2500-2501"}});
    s.plan.sectors = 64 * 64;
    const OperationRun result = s.run();
    ASSERT_TRUE(result.transfer);
    EXPECT_EQ(result.transfer->blocksNotWritten, 2);
    EXPECT_TRUE(s.logHas("Blocks not written:2 (64 sectors/block)\r\n")) << s.view.text();
    for (uint64_t block = 0; block < 64; ++block) {
        const uint64_t first = block * 64;
        const uint64_t stop = block == 15 ? 1000 : block == 39 ? 2500 : first + 64;
        EXPECT_EQ(readAt(s.target, first * 512, (stop - first) * 512),
                  patternSectors(first, stop - first))
            << "block " << block;
    }
}

// A destination that claims more than it holds (its image ends at sector 100).
TEST(DiskCopy, WritesBeyondTheDestinationsEndAreCounted) {
    Scenario s(
        200, 100, {},
        {{"geometry", "1/4/50"}});  // block 2 half fits, block 3 and the remainder not at all
    s.plan.sectors = 200;
    s.run();
    EXPECT_TRUE(
        s.logHas("Blocks not read:0 (64 sectors/block)\r\nUnreadable sectors:0\r\n"
                 "Blocks not written:3 (64 sectors/block)\r\n"))
        << s.view.text();
}

TEST(DiskCopy, AFailedOpenClosesTheWindowAndWritesNothing) {
    for (const char* side : {"source", "destination"}) {
        SCOPED_TRACE(side);
        const bool source = std::string(side) == "source";
        Scenario s(128, 128,
                   source ? std::map<std::string, std::string>{{"open", "denied"}}
                          : std::map<std::string, std::string>{},
                   source ? std::map<std::string, std::string>{}
                          : std::map<std::string, std::string>{{"open", "denied"}});
        s.plan.sectors = 128;
        const OperationRun result = s.run();
        EXPECT_EQ(result.end, RunEnd::CloseWindow);
        EXPECT_FALSE(result.transfer);
        EXPECT_EQ(s.messages.texts(),
                  (std::vector<std::string>{
                      "Error opening the drive.\r\nClose some applications and try again."}));
        EXPECT_EQ(s.platform->openHandles(), 0);
        EXPECT_EQ(readAt(s.target, 0, 128 * 512), std::vector<uint8_t>(128 * 512, 0x5A));
    }
}

// The lists can be edited while the window is open; a run that finds the same disk on both
// sides copies nothing.
TEST(DiskCopy, TheSameDiskOnBothSidesIsNeverCopied) {
    Scenario s(128, 128);
    s.plan.sectors = 128;
    s.plan.destinationNumber = "0";
    const OperationRun result = s.run();
    EXPECT_EQ(result.end, RunEnd::Ready);
    EXPECT_FALSE(result.transfer);
    EXPECT_EQ(s.messages.texts(),
              (std::vector<std::string>{"Source and destination disk are the same disk!"}));
    EXPECT_TRUE(s.view.lines.empty());
}

// The lists stay editable after the panel's check: the run judges the disks it is about to
// copy, not the ones the check saw.
TEST(DiskCopy, TheRunRepeatsTheSizeCheckOnTheDisksItCopies) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 200);
    machine.addDisk(1, 200);
    machine.addDisk(2, 128);
    machine.write();
    test::writePatternImage(machine.diskImage(0), 200, 200);
    VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    ASSERT_TRUE(loaded.platform) << loaded.error;
    test::ThrowingPlatform platform(std::move(loaded.platform));
    ScriptedMessages messages;
    DiskCopyChoice choice;
    choice.source.number = "0";
    choice.destination.number = "1";
    showSourceValues(platform, messages, choice);
    showDestinationValues(platform, messages, choice);
    ASSERT_TRUE(choice.nextEnabled);
    choice.destination.number = "2";  // chosen after the check, never fetched

    RecordingView view;
    const OperationRun result = copyDisk(platform, messages, view, copyPlan(choice));
    EXPECT_FALSE(result.transfer);
    EXPECT_EQ(
        messages.texts(),
        (std::vector<std::string>{"Source and destination disk parameters do not allow copying!"}));
    EXPECT_EQ(readAt(machine.diskImage(2), 0, 128 * 512), std::vector<uint8_t>(128 * 512, 0));
    EXPECT_EQ(platform.openHandles(), 0);
}

// A destination that is in use is not written: its lock refused, or it (or a partition of it)
// mounted. The source may be in use; it is only read.
TEST(DiskCopy, ADestinationInUseIsNotWritten) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> targetKeys;
        bool partitionMounted;
        const char* reason;
    };
    const Case cases[] = {
        {"lock refused", {{"lock", "refuse"}}, false, "could not be locked"},
        {"disk mounted", {{"mounted", "/media/disk"}}, false, "mounted on /media/disk"},
        {"partition mounted", {}, true, "mounted on /media/part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MachineBuilder machine(dir.path());
        machine.addDisk(0, 128, {}, {{"lock", "refuse"}, {"mounted", "/"}});
        machine.addDisk(1, 128, {{0x0C, 64, 64}}, c.targetKeys);
        if (c.partitionMounted) machine.addPartitionVolume('e', 1, 1, {{"mounted", "/media/part"}});
        machine.write();
        test::writePatternImage(machine.diskImage(0), 128, 128);
        const auto before = readAt(machine.diskImage(1), 0, 128 * 512);
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        test::ThrowingPlatform platform(std::move(loaded.platform));
        ScriptedMessages messages;
        RecordingView view;
        const OperationRun result = copyDisk(platform, messages, view, {"0", "1", {}, {}, 128});
        EXPECT_FALSE(result.transfer);
        EXPECT_EQ(readAt(machine.diskImage(1), 0, 128 * 512), before);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find(R"(\.\PhysicalDrive1)"), std::string::npos)
            << messages.shown[0].text;
        EXPECT_NE(messages.shown[0].text.find(c.reason), std::string::npos)
            << messages.shown[0].text;
        EXPECT_EQ(platform.openHandles(), 0);
        EXPECT_EQ(view.statuses.back(), "Ready.");
    }
}

// The disks are the ones whose values were fetched: a number that names another disk by the time
// the run starts (here disk 1, exchanged for a larger one) is refused before anything is written,
// though the number is the same.
TEST(DiskCopy, TheDisksAreTheOnesWhoseValuesWereFetched) {
    TempDir dir;
    {
        MachineBuilder machine(dir.path());
        machine.addDisk(0, 128);
        machine.addDisk(1, 128);
        machine.write();
    }
    auto fetchedOn = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(fetchedOn);
    ScriptedMessages messages;
    DiskCopyChoice choice;
    choice.source.number = "0";
    choice.destination.number = "1";
    showSourceValues(*fetchedOn, messages, choice);
    showDestinationValues(*fetchedOn, messages, choice);
    ASSERT_TRUE(choice.nextEnabled);

    MachineBuilder exchanged(dir.path());
    exchanged.addDisk(0, 128);
    const auto disk1 = exchanged.addDisk(1, 192);
    exchanged.write();
    test::writePatternImage(exchanged.diskImage(0), 128, 128);
    test::writeAt(disk1, 0, std::vector<uint8_t>(192 * 512, 0x5A));
    auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(platform);
    RecordingView view;
    const OperationRun result = copyDisk(*platform, messages, view, copyPlan(choice));
    EXPECT_EQ(result.end, RunEnd::CloseWindow);
    EXPECT_FALSE(result.transfer);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("is no longer the device that was chosen"),
              std::string::npos)
        << messages.shown[0].text;
    EXPECT_EQ(readAt(disk1, 0, 192 * 512), std::vector<uint8_t>(192 * 512, 0x5A));
}

}  // namespace
}  // namespace sectorama
