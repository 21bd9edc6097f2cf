// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-cli image create / image restore: usage, refusals and exit statuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/run_status.h"
#include "device/open_modes.h"
#include "platform/virtual/virtual_platform.h"
#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::cli;
using test::TempDir;

// c: a 16 MiB FAT16 volume made by mkfs.vfat, with an unreadable sector near its end.
struct FatMachine {
    FatMachine() {
        test::MachineBuilder machine(dir.path());
        const auto image = dir / "volumes/c.img";
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, 16 << 20);
        ok = test::runTool({"mkfs.vfat", "-F", "16", "-n", "SMALL", image.string()}).exitCode == 0;
        machine.addImageVolume('c', "volumes/c.img", {{"unreadable", "32000"}});
        machine.write();
    }
    test::CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir.path().string()});
        return cli(args);
    }
    TempDir dir;
    bool ok = false;
};

TEST(CliImage, StatusesAndRefusals) {
    if (!test::haveTool("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat is not installed";
    FatMachine m;
    ASSERT_TRUE(m.ok);
    const std::string out = (m.dir / "c.RAWC").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"no file",
         {"image", "create", "c:"},
         2,
         "usage: sectorama-cli image create DRIVE FILE [--complete|--truncated] [--map MAP] "
         "[--resume] [--no-scrape] [--retries N] [--yes]\n"},
        {"both kinds", {"image", "create", "c:", out, "--complete", "--truncated"}, 2, "usage:"},
        {"unknown option",
         {"image", "restore", out, "c:", "--force"},
         2,
         "usage: sectorama-cli image restore"},
        {"no such drive",
         {"image", "create", "q:", out},
         1,
         "sectorama-cli image create: no drive q:\n"},
        // The whole volume, one sector of it unreadable: imaged all the same, with status 3.
        {"unreadable sector",
         {"image", "create", "c:", out, "--complete"},
         3,
         "Number of sectors to image: 32768\nBlocks to read:512\ncount = 513\n0\n"},
        {"not an image",
         {"image", "restore", (m.dir / "machine.ini").string(), "c:", "--yes"},
         1,
         "holds no FAT, FAT32 or NTFS file system\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = m.run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    EXPECT_EQ(std::filesystem::file_size(out), 32768u * 512);
    // Sector 32000 is lost alone; the rest of its block is the volume's.
    const auto volume = m.dir / "volumes/c.img";
    EXPECT_EQ(test::readAt(out, 32000 * 512, 512), std::vector<uint8_t>(512, 0xF6));
    EXPECT_EQ(test::readAt(out, 500 * 32768, 32000 * 512 - 500 * 32768),
              test::readAt(volume, 500 * 32768, 32000 * 512 - 500 * 32768));
    EXPECT_EQ(test::readAt(out, 32001 * 512, 501 * 32768 - 32001 * 512),
              test::readAt(volume, 32001 * 512, 501 * 32768 - 32001 * 512));
}

// Two restores of one image at once: the image is held without sharing by the run that restores
// from it, and the second run says so, instead of calling it a file without a file system. Once the
// first run has ended, the image restores.
TEST(CliImage, ARestoreFromAnImageThatAnotherRunHoldsSaysItIsInUse) {
    if (!test::haveTool("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat is not installed";
    FatMachine m;
    ASSERT_TRUE(m.ok);
    const std::string image = (m.dir / "c.RAWC").string();
    ASSERT_EQ(m.run({"image", "create", "c:", image, "--complete"}).status, 3);
    const std::vector<uint8_t> before = test::readAt(m.dir / "volumes/c.img", 0, 1 << 20);
    VirtualLoad loaded = loadVirtualMachine(m.dir.path().string());
    ASSERT_TRUE(loaded.platform) << loaded.error;
    OpenResult firstRun = openDevice(*loaded.platform, image, OpenMode::modeImageOpen);
    ASSERT_TRUE(firstRun.ok());

    const auto second = m.run({"image", "restore", image, "c:", "--yes"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "error: " + fileInUseText(image) + "\n");
    EXPECT_EQ(test::readAt(m.dir / "volumes/c.img", 0, 1 << 20), before);

    firstRun.handle->close();
    const auto after = m.run({"image", "restore", image, "c:", "--yes"});
    EXPECT_EQ(after.status, 0) << after.err;
}

// An existing image is replaced only when the question is answered: --yes, or a user at a
// terminal; a script without --yes keeps its old file.
TEST(CliImage, ReplacingAnExistingImageAsksFirst) {
    if (!test::haveTool("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat is not installed";
    FatMachine m;
    ASSERT_TRUE(m.ok);
    const auto out = m.dir / "c.RAWT";
    std::ofstream(out, std::ios::binary) << "an old image";
    // A child whose stdin is no terminal, whatever the test runner's is.
    test::CliProcess refused(
        {"--machine", m.dir.path().string(), "image", "create", "c:", out.string()});
    EXPECT_EQ(refused.finish(), 1);
    EXPECT_NE(refused.err().find("warning: " + out.string() +
                                 " exists and will be replaced by the new image.\n"
                                 "(no terminal to answer; use --yes) cancelled\n"),
              std::string::npos)
        << refused.err();
    EXPECT_EQ(refused.err().find("Opening image file"), std::string::npos);
    EXPECT_EQ(test::readText(out), "an old image");

    const auto replaced = m.run({"image", "create", "c:", out.string(), "--yes"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_GT(std::filesystem::file_size(out), 512u);
    EXPECT_FALSE(std::filesystem::exists(out.string() + ".partial"));
}

// A restart asked for by a restore: a script's host restarts only with --reboot.
TEST(CliImage, ARequestedRestartHappensOnlyWithReboot) {
    TempDir dir;
    test::MachineBuilder(dir.path()).write();
    auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
    ASSERT_TRUE(platform);
    std::ostringstream err;
    cli::requestRestart(*platform, err, false);
    EXPECT_EQ(err.str(),
              "note: a restart was requested; the host is not restarted without --reboot\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "events.log"));
    err.str("");
    cli::requestRestart(*platform, err, true);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(test::readText(dir / "events.log"), "exit-windows 2\n");
}

}  // namespace
}  // namespace sectorama
