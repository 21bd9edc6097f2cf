// SPDX-License-Identifier: GPL-3.0-or-later
// What the operation commands say around the Part's log lines: an aborted run, a long wait for
// the lock, the --json summary, and image paths that cannot be used.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "cli/cli.h"
#include "cli/json.h"
#include "device/device_paths.h"
#include "imaging/image_creation_plan.h"
#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/throwing_platform.h"

namespace sectorama {
namespace {

using test::CliRun;
using test::TempDir;

// c: a 16 MiB FAT16 volume made by mkfs.vfat (32,768 sectors, 512 blocks) with the given keys;
// disks 0 and 1 of 128 sectors that claim 9729 cylinders, for a long disk copy.
struct Machine {
    // Builds the machine folder inside the temp dir. The empty file must exist before resize_file
    // can grow it to 16 << 20 = 16,777,216 bytes, which is 32,768 sectors of 512. mkfs.vfat then
    // formats that file as FAT16. The volume keys go straight to volume c:, so each test picks its
    // own behaviour, such as unreadable, mounted or lock.
    explicit Machine(const std::map<std::string, std::string>& volumeKeys = {}) {
        test::MachineBuilder machine(dir.path());
        const auto image = dir / "volumes/c.img";
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, 16 << 20);
        // Only records whether mkfs.vfat exited 0; the machine is written either way, so every
        // test must ASSERT_TRUE(made) before relying on the volume.
        made =
            test::runTool({"mkfs.vfat", "-F", "16", "-n", "SMALL", image.string()}).exitCode == 0;
        machine.addImageVolume('c', "volumes/c.img", volumeKeys);
        // Both disks really hold 128 sectors but claim a large geometry, so a disk copy counts a
        // long run (2,442,131 blocks in the abort test) and an interrupt lands far before its end.
        machine.addDisk(0, 128, {}, {{"geometry", "9729/255/63"}});
        machine.addDisk(1, 128, {}, {{"geometry", "9729/255/63"}});
        machine.write();
    }
    // Prepends "--machine <dir>" so every command runs against this machine and not the host.
    // words is taken by value, so the caller's vector is left alone.
    std::vector<std::string> args(std::vector<std::string> words) const {
        words.insert(words.begin(), {"--machine", dir.path().string()});
        return words;
    }
    CliRun run(const std::vector<std::string>& words) const { return test::cli(args(words)); }
    // The run with Ctrl-C already pressed: the first look for it finds it.
    CliRun interrupted(const std::vector<std::string>& words) const {
        return test::cliInterrupted(args(words));
    }
    // Output images live in the temp dir too, so they vanish with it and never collide between
    // Machine instances.
    std::string file(const char* name) const { return (dir / name).string(); }

    // Owns the folder holding the machine description, volume images and run outputs; nothing a
    // Machine makes outlives it.
    TempDir dir;
    bool made = false;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Ignores one trailing newline. Example: "a\nb\n" gives end 3, rfind('\n', 2) = 1, so the result
// is substr(2, 1) = "b". With no newline, as in "abc", start is npos and the whole text comes
// back. For "", end - 1 wraps to npos, rfind finds nothing, and the result is "".
std::string lastLine(const std::string& text) {
    const std::size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
    const std::size_t start = text.rfind('\n', end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1));
}

// A bare if statement, so it is used as the first statement of a test; without mkfs.vfat the test
// is skipped, not failed.
#define NEED_MKFS() \
    if (!test::haveTool("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat is not installed"

TEST(CliRuns, JsonSummarisesTheRun) {
    NEED_MKFS();
    struct Case {
        const char* name;
        std::map<std::string, std::string> keys;
        const char* summary;
        int status;
    };
    // 32,768 sectors in 512 blocks means 64 sectors per block. The "unreadable" key marks one
    // sector, which costs one whole block to read and one unreadable sector, and turns the exit
    // status from 0 to 3.
    const Case cases[] = {
        {"clean",
         {},
         R"({"sectors": 32768, "blocksNotRead": 0, "unreadableSectors": 0, "blocksNotWritten": 0, "aborted": false, "exitStatus": 0})",
         0},
        {"one unreadable block",
         {{"unreadable", "32000"}},
         R"({"sectors": 32768, "blocksNotRead": 1, "unreadableSectors": 1, "blocksNotWritten": 0, "aborted": false, "exitStatus": 3})",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Machine per case, since the volume keys differ and the previous run's image must
        // not be reused.
        Machine m(c.keys);
        ASSERT_TRUE(m.made);
        const CliRun run =
            m.run({"image", "create", "c:", m.file("c.RAWC"), "--complete", "--json"});
        EXPECT_EQ(run.status, c.status) << run.err;
        // Exact equality: with --json, stdout holds only the one summary object and its newline,
        // nothing from the log.
        EXPECT_EQ(run.out, std::string(c.summary) + "\n");
        // The log is the Part's, on stderr as without --json.
        EXPECT_TRUE(contains(
            run.err, "Number of sectors to image: 32768\nBlocks to read:512\ncount = 513\n"))
            << run.err;
    }
}

TEST(CliRuns, AnAbortedRunEndsWithALineSayingSo) {
    NEED_MKFS();
    Machine m;
    ASSERT_TRUE(m.made);
    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* lastLogLine;
        const char* abortedLine;
    };
    // The interrupt is seen at the first check, so both commands stop after block 1. The abort
    // line must be the last line on stderr and must directly follow the Part's final log line.
    const Case cases[] = {
        {"image create",
         {"image", "create", "c:", m.file("c.RAWC"), "--complete", "--json"},
         "last error block:0",
         "sectorama-cli image create: aborted after block 1 of 512; what was written is "
         "incomplete"},
        {"disk copy",
         {"disk", "copy", "0", "1", "--yes", "--json"},
         "Unreadable sectors:0",
         "sectorama-cli disk copy: aborted after block 1 of 2442131; what was written is "
         "incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = m.interrupted(c.words);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_EQ(lastLine(run.err), c.abortedLine) << run.err;
        EXPECT_TRUE(contains(run.err, std::string(c.lastLogLine) + "\n" + c.abortedLine))
            << run.err;
        // The --json summary also reports the abort, with the same status 3 as the process.
        EXPECT_TRUE(contains(run.out, R"("aborted": true, "exitStatus": 3})")) << run.out;
    }
    // Control run without an interrupt: no "aborted" anywhere on stderr, so the line above really
    // depends on the interrupt.
    const CliRun whole = m.run({"image", "create", "c:", m.file("c.RAWC"), "--complete"});
    EXPECT_FALSE(contains(whole.err, "aborted")) << whole.err;
}

// With --json a run that is refused before or at its start prints its refusal as the one object
// on stdout, as a run that ran prints its summary.
TEST(CliRuns, JsonGivesARefusedRunAnErrorObject) {
    NEED_MKFS();
    // The "mounted" key makes c: report itself mounted on /media/c. Creating an image still
    // succeeds, with status 0 asserted below; only the restore case is refused for it.
    Machine m(std::map<std::string, std::string>{{"mounted", "/media/c"}});
    ASSERT_TRUE(m.made);
    const std::string image = m.file("c.RAWC");
    // A real image is made first, so the restore case is refused for the mounted volume and not
    // for a bad source file.
    ASSERT_EQ(m.run({"image", "create", "c:", image, "--complete"}).status, 0);
    const std::string missing = m.file("none");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string error;
    };
    // Covers refusals before the run (bad drive, missing folder, same disk), a usage error with
    // status 2, and a refusal from the run itself whose message spans three lines.
    const Case cases[] = {
        {{"image", "create", "q:", m.file("q.RAWT")}, 1, "sectorama-cli image create: no drive q:"},
        {{"image", "create", "c:", missing + "/c.RAWT"},
         1,
         "sectorama-cli image create: the folder " + missing + " does not exist"},
        {{"disk", "copy", "0", "0", "--yes"}, 1, "Source and destination disk are the same disk!"},
        {{"disk", "copy", "0"},
         2,
         "usage: sectorama-cli disk copy SRC DST [--map MAP] [--resume] [--no-scrape] "
         "[--retries N] [--yes]"},
        // Refused by the run itself: the volume is in use.
        {{"image", "restore", image, "c:", "--yes"},
         1,
         "c: (" + m.file("volumes/c.img") +
             ") is in use. Nothing was written to it.\nc: is mounted on /media/c\nUnmount it or "
             "end the programs that use it, then try again."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        // Every case has at least three words, so args[2] always exists.
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        const CliRun run = m.run(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // The expected object is built with cli::jsonString, so the quotes and newlines in the
        // messages are escaped exactly as the command escapes them.
        EXPECT_EQ(run.out, "{\"error\": " + cli::jsonString(c.error) +
                               ", \"exitStatus\": " + std::to_string(c.status) + "}\n");
    }
}

// The lock is tried 21 times 250 ms apart: the terminal says it waits, once, after a second.
TEST(CliRuns, ALockWaitLongerThanASecondSaysItIsWaiting) {
    NEED_MKFS();
    const std::string waiting = "sectorama-cli: waiting for exclusive access to the device ...\n";
    // With "ok" the lock succeeds at once and nothing is said. With "refuse" every try fails for
    // about five seconds; the run still exits 0, so a refused lock does not end the command.
    for (const char* lock : {"ok", "refuse"}) {
        SCOPED_TRACE(lock);
        Machine m(std::map<std::string, std::string>{{"lock", lock}});
        ASSERT_TRUE(m.made);
        const CliRun run = m.run({"image", "create", "c:", m.file("c.RAWT")});
        EXPECT_EQ(run.status, 0) << run.err;
        if (std::string(lock) == "ok") {
            EXPECT_FALSE(contains(run.err, "waiting")) << run.err;
        } else {
            // Order matters: the waiting line sits between opening the handle and the lock's final
            // result, printed once.
            EXPECT_TRUE(contains(run.err,
                                 "Opened_Disk_Handle for Drive c: = Success ...\n" + waiting +
                                     "Drive was succesfully locked for exclusive access = False\n"))
                << run.err;
        }
    }
}

TEST(CliRuns, AnImagePathThatCannotBeUsedSaysWhy) {
    NEED_MKFS();
    Machine m;
    ASSERT_TRUE(m.made);
    const std::string folder = m.file("images");
    // A real, empty folder, so "is a folder" is reported rather than "does not exist".
    std::filesystem::create_directory(folder);
    const std::string missing = m.file("no such folder");
    struct Case {
        const char* command;
        std::string path;
        std::string message;
    };
    // Restore also checks that the file exists; create only needs its folder to exist.
    const Case cases[] = {
        {"create", "", "the image file's path is empty"},
        {"create", folder, folder + " is a folder, not an image file"},
        {"create", missing + "/c.RAWT", "the folder " + missing + " does not exist"},
        {"restore", "", "the image file's path is empty"},
        {"restore", folder, folder + " is a folder, not an image file"},
        {"restore", missing + "/c.RAWT", "the folder " + missing + " does not exist"},
        {"restore", folder + "/c.RAWT", folder + "/c.RAWT does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.path);
        const std::string command = c.command;
        // Restore takes the image first and the drive second; --yes skips its confirmation.
        const CliRun run = command == "create" ? m.run({"image", "create", "c:", c.path})
                                               : m.run({"image", "restore", c.path, "c:", "--yes"});
        EXPECT_EQ(run.status, 1) << run.err;
        // Exact equality: the refusal is the only thing written, with no Part log before it.
        EXPECT_EQ(run.err, "sectorama-cli image " + command + ": " + c.message + "\n");
    }
    // None of the refused runs left a file in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// An exception that escapes a command (a failing allocation, a broken library) ends it with its
// message and status 1, not with an abort; with --json its object says so.
TEST(CliRuns, AnExceptionEndsTheCommandWithItsMessage) {
    NEED_MKFS();
    Machine m;
    ASSERT_TRUE(m.made);
    // Wraps the normal platform so that reading c: throws "a broken library"; every other call
    // reaches the wrapped platform.
    const cli::PlatformMaker throwing = [](const std::optional<std::string>& dir) {
        PlatformChoice choice = makePlatform(dir);
        auto platform = std::make_unique<test::ThrowingPlatform>(std::move(choice.platform));
        platform->throwOnRead(volumePath("c:"), 1, "a broken library");
        return PlatformChoice{std::move(platform), {}};
    };
    std::ostringstream out;
    std::ostringstream err;
    // runCli is called directly, since only this entry point lets a test hand in its own platform
    // maker and streams.
    const int status =
        cli::runCli(m.args({"image", "create", "c:", m.file("c.RAWT")}), out, err, throwing);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(lastLine(err.str()), "sectorama-cli: a broken library") << err.str();
    // The thrown exception leaves no partial image behind.
    EXPECT_FALSE(std::filesystem::exists(m.file("c.RAWT")));

    // err is reused here; only the stdout object of the --json run is checked.
    std::ostringstream json;
    EXPECT_EQ(cli::runCli(m.args({"image", "create", "c:", m.file("c.RAWT"), "--json"}), json, err,
                          throwing),
              1);
    EXPECT_EQ(json.str(), R"({"error": "sectorama-cli: a broken library", "exitStatus": 1})"
                          "\n");
}

// An analysis that finds no file system gives no sector count: nothing is imaged, nothing written.
TEST(CliRuns, NothingToImageIsRefused) {
    TempDir dir;
    test::MachineBuilder machine(dir.path());
    std::filesystem::create_directories(dir / "volumes");
    // 1 << 20 = 1,048,576 zero bytes. create_directories runs first because ofstream does not make
    // folders, and the temporary stream closes at the end of the statement.
    std::ofstream(dir / "volumes/c.img", std::ios::binary) << std::string(1 << 20, '\0');
    // The "fs" key claims NTFS over all-zero bytes, so analysis finds no file system and no sector
    // count.
    machine.addImageVolume('c', "volumes/c.img", {{"fs", "NTFS"}});
    machine.write();
    const std::string out = (dir / "c.RAWT").string();
    const CliRun run = test::cli({"--machine", dir.path().string(), "image", "create", "c:", out});
    EXPECT_EQ(run.status, 1) << run.err;
    // The refusal is the warning with kNothingToImage, on stderr's last line, and no output file
    // is created.
    EXPECT_EQ(lastLine(run.err), std::string("warning: ") + kNothingToImage);
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace sectorama
