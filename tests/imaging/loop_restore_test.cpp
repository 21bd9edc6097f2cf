// A restore on real block devices (a loop disk the test made, nothing else is written to): an NTFS
// image onto a larger NTFS partition is grown to the partition's former file-system size by
// ntfsresize, so that the NTFS tools accept the volume with every file intact, and the host is
// not restarted.
#include <gtest/gtest.h>
#include <unistd.h>

#include "imaging/real_volumes.h"
#include "platform/linux/linux_platform.h"
#include "support/cli_run.h"
#include "support/loop_device.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::kMiB;

TEST(LoopRestore, AnNtfsImageOntoALargerPartitionIsEnlargedWithoutARestart) {
    if (const std::string missing = test::missingLoopSupport(
            {"losetup", "partx", "sfdisk", "mkntfs", "ntfscp", "ntfscat", "ntfsfix", "ntfsresize"});
        !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    test::TempDir temp;
    const fs::path image = temp / "c.RAWC";  // a volume made by mkntfs is its own complete image
    test::makeNtfs(image, 64 * kMiB, temp.path(), test::kFiles);
    const fs::path disk = test::sparseImage(temp / "disk.img", 128 * kMiB);
    ASSERT_EQ(
        test::runTool({"sfdisk", "--quiet", disk.string()}, "label: dos\n,96MiB,7\n").exitCode, 0);
    test::LoopDevice loop(disk);
    if (!loop.attached()) GTEST_SKIP() << "no loop device could be attached: " << loop.problem();
    ASSERT_TRUE(loop.addPartitions());
    // A label of this process's own, so that no other loop disk is taken for this one.
    const std::string label = "GROW" + std::to_string(::getpid() % 100000);
    ASSERT_EQ(test::runTool({"mkntfs", "-F", "-Q", "-L", label, loop.partition(1)}).exitCode, 0);

    LinuxPlatformOptions options;
    options.settingsFile = (temp / "registry.ini").string();
    const auto platform = makeLinuxPlatform(options);
    std::string drive;
    for (const DriveEntry& d : platform->drives()) {
        if (d.entry == d.drive + " [" + label + "]") drive = d.drive;
    }
    ASSERT_FALSE(drive.empty()) << "the partition got no drive letter";

    const auto restored = test::cli({"image", "restore", image.string(), drive, "--yes"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.err.find("FS needs to be resized to:196607 sectors\n"
                                "File system enlarged to 196607 sectors; no restart is needed.\n"),
              std::string::npos)
        << restored.err;
    EXPECT_EQ(restored.err.find("reboot"), std::string::npos) << restored.err;

    const std::string partition = loop.partition(1);
    const auto info =
        test::runTool({"ntfsresize", "--info", "--force", "--no-progress-bar", partition});
    EXPECT_EQ(info.exitCode, 0) << info.output;
    EXPECT_EQ(info.output.find("smaller than expected"), std::string::npos) << info.output;
    const auto check = test::runTool({"ntfsfix", "-n", partition});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    for (const auto& f : test::kFiles)
        EXPECT_TRUE(test::readBack(true, partition, f) == test::contentOf(f)) << f.path;
}

}  // namespace
}  // namespace sectorama
