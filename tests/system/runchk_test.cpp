// SPDX-License-Identifier: GPL-3.0-or-later
// The check-disk script that the create panel starts: a read-only check of a FAT or NTFS volume,
// the drive arriving as one argument, a volume inside a disk image as its extent. Run on small
// image files standing for the devices.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/loop_device.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// The copy beside the programs in the build tree, where the program looks for it.
std::string script() {
    return (fs::path(SECTORAMA_CLI_PATH).parent_path() / "runchk").string();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class RunChk : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"mkfs.vfat", "fsck.fat"}) {
            if (!test::haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        fat = test::sparseImage(temp / "fat.img", 1 << 20).string();
        ASSERT_EQ(test::runTool({"mkfs.vfat", fat}).exitCode, 0);
    }

    test::TempDir temp;
    std::string fat;
};

TEST_F(RunChk, ChecksWithoutWriting) {
    // A FAT entry of the second FAT changed: the copies differ, which fsck.fat would mend.
    test::writeAt(fat, 512 + 4, {0x12, 0x34});
    const std::vector<uint8_t> before = test::readAt(fat, 0, 1 << 20);
    const test::ToolResult dirty = test::runTool({script(), "c: ", fat, "FAT"});
    EXPECT_NE(dirty.exitCode, 0) << dirty.output;
    EXPECT_TRUE(contains(dirty.output, "fsck.fat -n -v " + fat)) << dirty.output;
    EXPECT_TRUE(contains(dirty.output, "reported problems on drive c: ")) << dirty.output;
    EXPECT_EQ(test::readAt(fat, 0, 1 << 20), before) << "nothing was written";
}

TEST_F(RunChk, TheDriveIsOneArgumentAndTheFileSystemIsProbedWhenNotGiven) {
    const test::ToolResult clean = test::runTool({script(), "my drive", fat});
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_TRUE(contains(clean.output, "Checking drive my drive (read-only")) << clean.output;
    EXPECT_TRUE(contains(clean.output, "No problem was found on drive my drive.")) << clean.output;
}

TEST_F(RunChk, NtfsIsCheckedWithNtfsfixWithoutWriting) {
    for (const char* tool : {"mkntfs", "ntfsfix"}) {
        if (!test::haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const std::string ntfs = test::sparseImage(temp / "ntfs.img", 2 << 20).string();
    ASSERT_EQ(test::runTool({"mkntfs", "-F", "-Q", "-q", ntfs}).exitCode, 0);
    const std::vector<uint8_t> before = test::readAt(ntfs, 0, 2 << 20);
    const test::ToolResult result = test::runTool({script(), "d: ", ntfs, "NTFS"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "ntfsfix -n " + ntfs)) << result.output;
    EXPECT_EQ(test::readAt(ntfs, 0, 2 << 20), before);
}

// A volume that lies inside a larger file (a partition in a virtual machine's disk image) is
// checked as its extent, through a read-only loop device that is gone again afterwards.
TEST_F(RunChk, APartitionInsideADiskImageIsCheckedAsItsExtent) {
    if (const std::string missing = test::missingLoopSupport({"losetup"}); !missing.empty())
        GTEST_SKIP() << missing;
    test::LoopDeviceLock lock;
    constexpr uint64_t kStart = 1 << 20;
    const std::string disk = test::sparseImage(temp / "disk.img", 3 << 20).string();
    test::writeAt(disk, kStart, test::readAt(fat, 0, 1 << 20));
    const std::vector<std::string> args{script(),   "d: ",     disk,     "FAT",
                                        "--offset", "1048576", "--size", "1048576"};
    const test::ToolResult clean = test::runTool(args);
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_TRUE(contains(clean.output, "No problem was found on drive d: .")) << clean.output;

    // The volume's two FATs made to differ: found, and nothing written.
    test::writeAt(disk, kStart + 512 + 4, {0x12, 0x34});
    const std::vector<uint8_t> before = test::readAt(disk, 0, 3 << 20);
    const test::ToolResult dirty = test::runTool(args);
    EXPECT_NE(dirty.exitCode, 0) << dirty.output;
    EXPECT_TRUE(contains(dirty.output, "reported problems on drive d: ")) << dirty.output;
    EXPECT_EQ(test::readAt(disk, 0, 3 << 20), before) << "nothing was written";
    EXPECT_EQ(test::runTool({"losetup", "-j", disk}).output, "") << "a loop device is left";
}

TEST_F(RunChk, NoCheckWithoutAKnownFatOrNtfsVolume) {
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const Case cases[] = {
        {{"a:"}, "no volume is known for drive a:"},
        {{"c: ", (temp / "missing.img").string()}, "missing.img does not exist"},
        {{"c: ", fat, "EXT4"}, "holds EXT4; only FAT and NTFS are checked"},
        {{}, "usage: runchk DRIVE [DEVICE [FS]] [--offset BYTES --size BYTES]"},
        {{"c: ", fat, "FAT", "--offset", "512"}, "--offset and --size go together"},
        {{"c: ", fat, "FAT", "--offset", "x", "--size", "512"}, "usage:"},
        {{"c: ", fat, "FAT", "--offset", "0", "--size", "0"}, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> argv{script()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const test::ToolResult result = test::runTool(argv);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(contains(result.output, c.said)) << result.output;
    }
}

TEST(RunChkScript, PassesShellcheck) {
    if (!test::haveTool("shellcheck")) GTEST_SKIP() << "shellcheck is not installed";
    const test::ToolResult result = test::runTool(
        {"shellcheck", "--shell=sh", std::string(SECTORAMA_SOURCE_DIR) + "/tools/runchk/runchk"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

}  // namespace
}  // namespace sectorama
