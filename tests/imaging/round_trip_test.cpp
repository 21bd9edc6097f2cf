// SPDX-License-Identifier: GPL-3.0-or-later
// Images of real file systems made by mkntfs and mkfs.vfat, created and restored through the
// command line onto freshly formatted volumes of the same kind and size: the files read back
// identical and the file-system checkers accept the result.
#include <gtest/gtest.h>

#include <fstream>

#include "imaging/real_volumes.h"
#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::cli;
using test::contentOf;
using test::kFiles;
using test::kMiB;
using test::makeFat32;
using test::makeNtfs;
using test::readBack;
using test::runTool;
using test::TempDir;
using test::TestFile;

// mkntfs takes the serial number from the clock, so two volumes made in the same second share it;
// a fresh volume is given one of its own, in its boot sector and in the backup at its end.
void giveOwnSerial(const fs::path& image) {
    const std::vector<uint8_t> serial{0x5E, 0xC7, 0x0A, 0x4A, 0x11, 0x22, 0x33, 0x44};
    test::writeAt(image, 72, serial);
    test::writeAt(image, fs::file_size(image) - 512 + 72, serial);
}

// c: the source with files, d: a fresh volume of the same kind and size, e: a larger NTFS one.
struct RoundTrip {
    // ntfsSectorBytes: the logical sector size of the NTFS volumes.
    explicit RoundTrip(bool ntfsKind, uint32_t ntfsSectorBytes = 512) : ntfs(ntfsKind) {
        fs::create_directories(dir / "volumes");
        const uint64_t size = ntfs ? 64 * kMiB : 48 * kMiB;
        if (ntfs) {
            makeNtfs(source, size, dir.path(), kFiles, ntfsSectorBytes);
            makeNtfs(fresh, size, dir.path(), {}, ntfsSectorBytes);
            giveOwnSerial(fresh);
        } else {
            makeFat32(source, size, dir.path(), kFiles);
            makeFat32(fresh, size, dir.path(), {});
        }
        makeNtfs(larger, 96 * kMiB, dir.path(), {}, ntfsSectorBytes);
        test::MachineBuilder machine(dir.path());
        machine.setMachine("safe_mode", "yes");
        machine.addImageVolume('c', source);
        machine.addImageVolume('d', fresh);
        machine.addImageVolume('e', larger);
        machine.write();
    }
    test::CliRun image(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--machine", dir.path().string(), "image"};
        all.insert(all.end(), args.begin(), args.end());
        return cli(all);
    }

    bool ntfs;
    TempDir dir;
    fs::path source = dir / "volumes/c.img";
    fs::path fresh = dir / "volumes/d.img";
    fs::path larger = dir / "volumes/e.img";
};

class ImageRoundTrip : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(ImageRoundTrip, FilesReadBackIdenticalAndTheCheckerAccepts) {
    const auto [ntfs, complete] = GetParam();
    const std::string missing =
        ntfs ? test::missingTools({"mkntfs", "ntfscp", "ntfscat", "ntfsfix"})
             : test::missingTools({"mkfs.vfat", "mcopy", "mtype", "fsck.fat"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    RoundTrip t(ntfs);
    const fs::path file = t.dir / (complete ? "c.RAWC" : "c.RAWT");
    const auto created =
        t.image({"create", "c:", file.string(), complete ? "--complete" : "--truncated"});
    ASSERT_EQ(created.status, 0) << created.err;
    const auto restored = t.image({"restore", file.string(), "d:", "--yes"});
    ASSERT_EQ(restored.status, 0) << restored.err;

    for (const TestFile& f : kFiles)
        EXPECT_TRUE(readBack(ntfs, t.fresh, f) == contentOf(f)) << f.path;
    if (!ntfs) {
        const auto check = runTool({"fsck.fat", "-n", t.fresh.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;
        return;
    }
    const auto check = runTool({"ntfsfix", "-n", t.fresh.string()});
    EXPECT_NE(check.output.find("Processing of $MFT and $MFTMirr completed successfully."),
              std::string::npos)
        << check.output;
    // The sector after the file system (the partition's last, here the file's) is where NTFS
    // keeps its backup boot sector: a complete image brings it, after a truncated one the restore
    // writes it, so that no backup of the fresh volume's describes another file system.
    const auto size = fs::file_size(t.fresh);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(test::readAt(t.fresh, size - 512, 512), test::readAt(t.fresh, 0, 512));
}

INSTANTIATE_TEST_SUITE_P(KindsAndImages, ImageRoundTrip,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& testCase) {
                             return std::string(std::get<0>(testCase.param) ? "Ntfs" : "Fat32") +
                                    (std::get<1>(testCase.param) ? "Complete" : "Truncated");
                         });

// Onto a larger NTFS volume the restored file system is grown to the volume's former size, with
// its $Bitmap, so that the NTFS tools accept it at once, every file intact; the size field holds
// the former size in the volume's own sectors, the sector after it the boot sector; and the host
// is not restarted.
TEST(ImageRoundTripNtfs, ALargerDestinationIsEnlargedWithoutARestart) {
    const std::string missing =
        test::missingTools({"mkntfs", "ntfscp", "ntfscat", "ntfsfix", "ntfsresize"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    struct Case {
        uint32_t sectorBytes;
        const char* kind;
        uint64_t formerSize;  // in 512-byte sectors, as the log counts
    };
    const Case cases[] = {
        {512, "--complete", 196607}, {512, "--truncated", 196607}, {4096, "--complete", 196600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sectorBytes) + " " + c.kind);
        RoundTrip t(true, c.sectorBytes);
        const auto former = test::readAt(t.larger, 40, 8);
        const fs::path file = t.dir / (std::string(c.kind) == "--complete" ? "c.RAWC" : "c.RAWT");
        ASSERT_EQ(t.image({"create", "c:", file.string(), c.kind}).status, 0);
        const auto restored = t.image({"restore", file.string(), "e:", "--yes"});
        EXPECT_EQ(restored.status, 0) << restored.err;
        const std::string size = std::to_string(c.formerSize);
        EXPECT_NE(restored.err.find(
                      "ready ... \n"
                      "Destination volume file system is larger than restored file system!\n"
                      "Resize is required ... \n"
                      "File system resize fore: requested ...\n"
                      "Opened_Disk_Handle for Drive e: = Success ...\n"
                      "FS needs to be resized to:" +
                      size +
                      " sectors\n"
                      "File system enlarged to " +
                      size + " sectors; no restart is needed.\n"),
                  std::string::npos)
            << restored.err;
        EXPECT_EQ(restored.err.find("reboot"), std::string::npos) << restored.err;
        EXPECT_FALSE(fs::exists(t.dir / "events.log"));

        EXPECT_EQ(test::readAt(t.larger, 40, 8), former);
        const uint64_t backup = c.formerSize * 512;
        EXPECT_EQ(test::readAt(t.larger, backup, c.sectorBytes),
                  test::readAt(t.larger, 0, c.sectorBytes));
        const auto info =
            runTool({"ntfsresize", "--info", "--force", "--no-progress-bar", t.larger.string()});
        EXPECT_EQ(info.exitCode, 0) << info.output;
        EXPECT_EQ(info.output.find("smaller than expected"), std::string::npos) << info.output;
        const auto check = runTool({"ntfsfix", "-n", t.larger.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;
        for (const TestFile& f : kFiles)
            EXPECT_TRUE(readBack(true, t.larger, f) == contentOf(f)) << f.path;
    }
}

// With 4096-byte logical sectors the backup boot sector is a whole such sector, after the file
// system's last: a truncated image, which does not carry it, gets it from the restore.
TEST(ImageRoundTripNtfs, A4096ByteSectorVolumeGetsItsWholeBackupBootSector) {
    const std::string missing = test::missingTools({"mkntfs", "ntfscp", "ntfscat", "ntfsfix"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    RoundTrip t(true, 4096);
    const fs::path file = t.dir / "c.RAWT";
    ASSERT_EQ(t.image({"create", "c:", file.string(), "--truncated"}).status, 0);
    const auto restored = t.image({"restore", file.string(), "d:", "--yes"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    const auto check = runTool({"ntfsfix", "-n", t.fresh.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(test::readAt(t.fresh, fs::file_size(t.fresh) - 4096, 4096),
              test::readAt(t.fresh, 0, 4096));
    for (const TestFile& f : kFiles)
        EXPECT_TRUE(readBack(true, t.fresh, f) == contentOf(f)) << f.path;
}

TEST(ImageRoundTripNtfs, MismatchesAndFatDestinationsAreRefused) {
    const std::string missing = test::missingTools({"mkntfs", "ntfscp", "mkfs.vfat"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    RoundTrip t(true);
    const fs::path file = t.dir / "e.RAWC";
    ASSERT_EQ(t.image({"create", "e:", file.string(), "--complete"}).status, 0);
    const auto smaller = t.image({"restore", file.string(), "d:", "--yes"});
    EXPECT_EQ(smaller.status, 1);
    EXPECT_NE(smaller.err.find("error: Destination not equal or larger!\n"), std::string::npos)
        << smaller.err;

    // An image may not be written where FAT holds it.
    fs::create_directories(t.dir / "fat");
    makeFat32(t.dir / "fat.img", 48 * kMiB, t.dir.path());
    test::MachineBuilder machine(t.dir / "m2");
    fs::create_directories(t.dir / "m2/drives/g");
    machine.addImageVolume('c', t.source);
    machine.addImageVolume('g', t.dir / "fat.img", {{"root", "drives/g"}});
    machine.write();
    const auto refused = cli({"--machine", (t.dir / "m2").string(), "image", "create",
                              "c:", (t.dir / "m2/drives/g/c.RAWT").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(
                  "Select a different location: You can only save image file TO NTFS partitions!"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(t.dir / "m2/drives/g/c.RAWT"));
}

}  // namespace
}  // namespace sectorama
