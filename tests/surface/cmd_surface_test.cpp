// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-cli surface-test: arguments, the log on stderr, the counts after the test, exit
// statuses, the question before read/write mode, a disk in use, and Ctrl-C.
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

// Disk 0: 4,096 patterned sectors that remap, three of them unreadable; disk 1 healthy and
// mounted.
struct Machine {
    // Writes the machine description before filling disk 0's image with the sector pattern, so a
    // later read of sector 100 shows whether anything was written there.
    Machine() {
        MachineBuilder machine(dir.path());
        machine.addDisk(0, 4096, {}, {{"unreadable", "100, 1000, 3000"}, {"remap", "yes"}});
        machine.addDisk(1, 4096, {}, {{"mounted", "/media/one"}});
        machine.write();
        test::writePatternImage(machine.diskImage(0), 4096, 4096);
        disk0 = machine.diskImage(0);
    }
    // Prepends the machine folder and the command name, so a case lists only what follows
    // surface-test.
    std::vector<std::string> args(std::vector<std::string> rest) const {
        rest.insert(rest.begin(), {"--machine", dir.path().string(), "surface-test"});
        return rest;
    }
    TempDir dir;
    std::filesystem::path disk0;
};

TEST(CliSurfaceTest, StatusesAndMessages) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> inErr;
    };
    // The cases use these statuses: 0 when every block was read; 3 when some were not or the run
    // was aborted; 1 when the test is refused or cancelled; 2 for bad arguments. With --block-size
    // 16, disk 0's bad sectors 100, 1000 and 3000 fall in blocks 6, 62 and 187, so three blocks
    // count. 4,096 sectors in blocks of 32 make 128.
    const Case cases[] = {
        {{"1", "--quick"}, 0, {"count = 10001\n", "Blocks not read:0 (64 sectors/block)\n"}},
        {{"1", "--full", "--block-size", "32"},
         0,
         {"Starting read-only test ... \nBlock size:32\nBlocks to read:128\n",
          "Blocks not read:0 (32 sectors/block)\n"}},
        {{"0", "--full", "--block-size", "16"},
         3,
         {"Blocks not read:3 (16 sectors/block)\n", "3 sector(s) pending for reallocation! \n"}},
        {{"0", "--full", "--read-write", "--yes"},
         3,
         {"Starting read/write test ... \n", "Blocks not read:3 (64 sectors/block)\n",
          "3 sector have been reallocated and added to spare pool ... \n",
          "3 BAD sectors were reallocated\nand replaced."}},
        // No terminal to answer the question: Cancel.
        {{"0", "--full", "--read-write"}, 1, {}},
        {{"1", "--full", "--read-write", "--yes"}, 1, {"mounted on /media/one"}},
        {{"7", "--quick"}, 1, {"sectorama-cli surface-test: there is no disk 7\n"}},
        {{"0"}, 2, {"usage:"}},
        {{"0", "--quick", "--full"}, 2, {"usage:"}},
        {{"0", "--quick", "--read-write"}, 2, {"belong to --full"}},
        {{"0", "--full", "--block-size", "65"}, 2, {"from 1 to 64"}},
    };
    for (const Case& c : cases) {
        // A fresh machine per case, so a read/write run's reallocations or filler never reach the
        // next case.
        Machine m;
        std::string name;
        for (const auto& a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        const auto run = cli(m.args(c.args));
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const std::string& text : c.inErr)
            EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
        // Status-3 cases are skipped because the read/write one may rewrite sector 100; every
        // other case must leave its pattern intact.
        if (c.status != 3) {
            EXPECT_EQ(test::readAt(m.disk0, 100 * 512, 512), test::patternSector(100))
                << "nothing written";
        }
    }
}

// With --json every test ends with one object on stdout: its summary when it ran, its refusal
// when it could not start.
TEST(CliSurfaceTest, JsonEndsEveryTestWithOneObject) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {{"1", "--quick"},
         0,
         R"({"test": "quick", "passes": 10000, "piecesNotRead": 0, "aborted": false, )"
         R"("reallocatedDuringTest": 0, "pendingDuringTest": 0, "exitStatus": 0})"},
        {{"0", "--full", "--read-write", "--yes"},
         3,
         R"({"test": "full", "sectors": 4096, "blocksNotRead": 3, "unreadableSectors": 3, )"
         R"("blocksNotWritten": 0, )"
         R"("aborted": false, "reallocatedDuringTest": 3, "pendingDuringTest": 0, "exitStatus": 3})"},
        {{"7", "--quick"},
         1,
         R"({"error": "sectorama-cli surface-test: there is no disk 7", "exitStatus": 1})"},
        {{"0", "--quick", "--quick"},
         2,
         R"({"error": "usage: sectorama-cli surface-test N --quick | --full [--read-write] )"
         R"([--block-size B] [--no-scrape] [--retries N] [--yes]", "exitStatus": 2})"},
    };
    for (const Case& c : cases) {
        Machine m;
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        std::string name;
        for (const auto& a : args) name += a + " ";
        SCOPED_TRACE(name);
        const auto run = cli(m.args(args));
        EXPECT_EQ(run.status, c.status) << run.err;
        // Whole-output comparison: stdout holds exactly this object and its newline, with the log
        // kept on stderr.
        EXPECT_EQ(run.out, c.out + "\n");
    }
    // Refused because the disk is in use: the object carries the reason.
    Machine m;
    const auto inUse = cli(m.args({"1", "--full", "--read-write", "--yes", "--json"}));
    EXPECT_EQ(inUse.status, 1);
    // Only the prefix and the reason are pinned here, not the full refusal text.
    EXPECT_TRUE(inUse.out.starts_with(R"({"error": ")")) << inUse.out;
    EXPECT_NE(inUse.out.find("mounted on /media/one"), std::string::npos) << inUse.out;
}

// The drive remembers what a read/write test reallocated: the next program run, a quick test or
// another read/write test, reads every sector.
TEST(CliSurfaceTest, ASecondRunFindsTheReallocatedSectorsReadable) {
    for (const char* second : {"--quick", "--full"}) {
        SCOPED_TRACE(second);
        Machine m;
        // The first run must reallocate disk 0's three bad sectors and end with 3 before the
        // second run means anything.
        ASSERT_EQ(cli(m.args({"0", "--full", "--read-write", "--yes"})).status, 3);
        std::vector<std::string> args{"0", second};
        // A second full run is read/write too, so it needs --yes with no terminal to answer.
        if (std::string(second) == "--full") args.insert(args.end(), {"--read-write", "--yes"});
        args.push_back("--json");
        const auto run = cli(m.args(args));
        EXPECT_EQ(run.status, 0) << run.err;
        // The quick summary counts pieces and the full one blocks, so the key looked for depends
        // on the mode.
        EXPECT_NE(run.out.find(std::string(second) == "--quick" ? R"("piecesNotRead": 0)"
                                                                : R"("blocksNotRead": 0)"),
                  std::string::npos)
            << run.out;
        // Zero rises mean the second run found nothing new to reallocate or mark pending.
        EXPECT_NE(run.out.find(R"("reallocatedDuringTest": 0, "pendingDuringTest": 0)"),
                  std::string::npos)
            << run.out;
    }
}

TEST(CliSurfaceTest, CtrlCAbortsTheFullTest) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    // 9729 x 255 x 63 = 156,296,385 sectors, which at the default 64 sectors per block is
    // 2,442,131 blocks and a rest of 1.
    machine.addDisk(0, 128, {}, {{"geometry", "9729/255/63"}});
    machine.write();
    test::CliProcess child({"--machine", dir.path().string(), "surface-test", "0", "--full"});
    // Waiting for the block count puts the SIGINT inside the read loop. The assertion stops the
    // test before signalling a child that never got that far.
    ASSERT_TRUE(child.waitFor("Blocks to read:2442131\n")) << child.err();
    child.signal(SIGINT);
    // An aborted test exits with 3, as one that found errors does.
    EXPECT_EQ(child.finish(), 3) << child.err();
    // The count line is blocks plus one, 2,442,131 + 1, and is logged even though the run was cut
    // short.
    EXPECT_NE(child.err().find("count = 2442132\n"), std::string::npos) << child.err();
    EXPECT_NE(child.err().find("The test was aborted before its end."), std::string::npos);
}

}  // namespace
}  // namespace sectorama
