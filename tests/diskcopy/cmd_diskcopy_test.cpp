// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-cli disk copy: the panel's refusals, the run's log on stderr, exit statuses, Ctrl-C.
#include <gtest/gtest.h>

#include <csignal>

#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::cli;
using test::MachineBuilder;
using test::TempDir;

// Disk 0 (pattern) and disk 1 (0x5A) of 1 cylinder x 2 heads x 64 sectors = 128 sectors, and a
// disk 2 one head smaller.
struct Machine {
    // The keys given reach disk 0 only; emplace keeps a "geometry" the caller already passed,
    // otherwise disk 0 gets 1/2/64, which is 1 x 2 x 64 = 128 sectors.
    explicit Machine(const std::map<std::string, std::string>& sourceKeys = {}) {
        MachineBuilder machine(dir.path());
        auto keys = sourceKeys;
        keys.emplace("geometry", "1/2/64");
        machine.addDisk(0, 128, {}, keys);
        machine.addDisk(1, 128, {}, {{"geometry", "1/2/64"}});
        // 1 x 1 x 64 = 64 sectors, half of disk 0, so a copy onto disk 2 fails the size check.
        machine.addDisk(2, 64, {}, {{"geometry", "1/1/64"}});
        machine.write();
        test::writePatternImage(machine.diskImage(0), 128, 128);
        // 128 x 512 = 65536 bytes of 0x5A, so any sector the run leaves alone still reads 0x5A
        // afterwards.
        test::writeAt(machine.diskImage(1), 0, std::vector<uint8_t>(128 * 512, 0x5A));
        // Kept so that each test can read back what the run put on disk 1.
        target = machine.diskImage(1);
    }
    std::string path() const { return dir.path().string(); }
    TempDir dir;
    std::filesystem::path target;
};

TEST(CliDiskCopy, CopiesWithTheRunsLogOnStderr) {
    Machine m;
    const auto run = cli({"--machine", m.path(), "disk", "copy", "0", "1", "--yes"});
    EXPECT_EQ(run.status, 0) << run.err;
    // 128 sectors at 64 per block give "Blocks to read:2", "count = 3" (one past the blocks) and a
    // leftover of 0 sectors; on stderr the lines end in plain "\n".
    EXPECT_NE(run.err.find("Opened_Disk_Handle for Drive \\\\.\\PhysicalDrive1 = Success ...\n"
                           "Drive was succesfully locked for exclusive access = True\n"
                           "Number of sectors to image: 128\nBlocks to read:2\ncount = 3\n0\n"
                           "Flushing cache request sent ... \nClosing file request sent ... \n"
                           "Blocks not read:0 (64 sectors/block)\n"),
              std::string::npos)
        << run.err;
    // The safe-mode warning is still printed even though --yes skips the question.
    EXPECT_NE(run.err.find("It is advised to perform this operation in safe mode"),
              std::string::npos);
    EXPECT_EQ(test::readAt(m.target, 0, 128 * 512), test::patternSectors(0, 128));
}

// Status 1 is a refusal, 2 a wrong command line, and 3 a run that ended with errors; written says
// whether sector 1 of disk 1 should have changed.
TEST(CliDiskCopy, RefusalsAndStatuses) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> sourceKeys;
        int status;
        const char* err;
        bool written;
    };
    // In "unreadable block", sector 70 lies in the second block (sectors 64 to 127), so the first
    // block is still copied, sector 1 changes, and written is true.
    const Case cases[] = {
        {"same disk",
         {"0", "0", "--yes"},
         {},
         1,
         "error: Source and destination disk are the same disk!\n",
         false},
        // "01" is no disk number: it must not name disk 1 past the same-disk check.
        {"same disk with a leading zero",
         {"1", "01", "--yes"},
         {},
         2,
         "sectorama-cli disk copy: \"01\" is not a disk number",
         false},
        {"too large",
         {"0", "2", "--yes"},
         {},
         1,
         "error: Source and destination disk parameters do not allow copying!\n",
         false},
        {"unreadable block",
         {"0", "1", "--yes"},
         {{"unreadable", "70"}},
         3,
         "error: One or more errors occurred while reading the drive! \n",
         true},
        {"one disk",
         {"0"},
         {},
         2,
         "usage: sectorama-cli disk copy SRC DST [--map MAP] [--resume] [--no-scrape] "
         "[--retries N] [--yes]\n",
         false},
        {"no such destination",
         {"0", "7", "--yes"},
         {},
         1,
         "sectorama-cli disk copy: there is no disk 7\n",
         false},
        {"source refuses to open",
         {"0", "1", "--yes"},
         {{"open", "denied"}},
         1,
         "error: Error opening the drive.\nClose some applications and try again.\n",
         false},
    };
    // Each case builds its own Machine, so no case sees another case's writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m(c.sourceKeys);
        std::vector<std::string> args{"--machine", m.path(), "disk", "copy"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = cli(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // find matches a substring, so the expected text may sit among other lines on stderr.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        // Only sector 1 (bytes 512 to 1023) is compared: still 0x5A means disk 1 was left alone,
        // which is expected exactly when the case writes nothing.
        EXPECT_EQ(test::readAt(m.target, 512, 512) == std::vector<uint8_t>(512, 0x5A), !c.written);
    }
}

TEST(CliDiskCopy, WithoutYesAndWithoutATerminalNothingIsWritten) {
    Machine m;
    // No --yes is given, and the expected message shows that the question found no terminal to
    // answer it, so the command cancels with status 1.
    test::CliProcess child({"--machine", m.path(), "disk", "copy", "0", "1"});
    EXPECT_EQ(child.finish(), 1) << child.err();
    EXPECT_NE(child.err().find("(no terminal to answer; use --yes) cancelled"), std::string::npos)
        << child.err();
    // All 128 sectors of disk 1 must still hold 0x5A.
    EXPECT_EQ(test::readAt(m.target, 0, 128 * 512), std::vector<uint8_t>(128 * 512, 0x5A));
}

// Ctrl-C is the Abort button: the current block becomes the last, the closing lines follow.
TEST(CliDiskCopy, CtrlCAbortsAfterTheCurrentBlock) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    // The declared geometry 9729/255/63 is 156296385 sectors on a 128-sector image, which makes
    // the run long enough to interrupt.
    machine.addDisk(0, 128, {}, {{"geometry", "9729/255/63"}});
    machine.addDisk(1, 128, {}, {{"geometry", "9729/255/63"}});
    machine.write();
    test::CliProcess child({"--machine", dir.path().string(), "disk", "copy", "0", "1", "--yes"});
    // Waiting for the block count means SIGINT arrives while the copy runs, not before it starts.
    ASSERT_TRUE(child.waitFor("Blocks to read:2442131\n")) << child.err();
    child.signal(SIGINT);
    // An aborted run ends with status 3, the same status as a run with a read error.
    EXPECT_EQ(child.finish(), 3) << child.err();
    // 156296385 = 2442131 x 64 + 1: after the abort the log still gives count one past the blocks,
    // the 1 leftover sector and its 512 bytes.
    EXPECT_NE(child.err().find("count = 2442132\n1\nrest bytes: 512\n"), std::string::npos)
        << child.err();
    EXPECT_NE(child.err().find("Blocks not read:"), std::string::npos);
}

}  // namespace
}  // namespace sectorama
