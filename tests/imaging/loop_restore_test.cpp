// SPDX-License-Identifier: GPL-3.0-or-later
// Restores on real block devices (a loop disk the test made, nothing else is written to): an NTFS
// image onto a larger NTFS partition is grown to fill the partition by ntfsresize, so that the
// NTFS tools accept the volume with every file intact, and the host is not restarted; a restore
// that was aborted or killed leaves a volume that shows as an interrupted restore, not enlarged,
// and the next one completes the work.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>

#include "fsanalysis/cluster_analysis.h"
#include "imaging/real_volumes.h"
#include "platform/linux/fs_names.h"
#include "platform/linux/linux_platform.h"
#include "platform/volume/ntfs_volume.h"
#include "support/cli_run.h"
#include "support/loop_device.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::kMiB;

constexpr uint64_t kPartitionBytes = 96 * kMiB;

// A loop disk with one 96 MiB partition, formatted by mkntfs under a label of this process's own
// (so that no other loop disk is taken for it), and a 64 MiB NTFS image with files: a volume made
// by mkntfs is its own complete image.
class LoopRestore : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing =
                test::missingLoopSupport({"losetup", "partx", "sfdisk", "mkntfs", "ntfscp",
                                          "ntfscat", "ntfsfix", "ntfsresize"});
            !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        test::makeNtfs(image, 64 * kMiB, temp.path(), test::kFiles);
        const fs::path disk = test::sparseImage(temp / "disk.img", 128 * kMiB);
        ASSERT_EQ(
            test::runTool({"sfdisk", "--quiet", disk.string()}, "label: dos\n,96MiB,7\n").exitCode,
            0);
        loop = std::make_unique<test::LoopDevice>(disk);
        if (!loop->attached())
            GTEST_SKIP() << "no loop device could be attached: " << loop->problem();
        ASSERT_TRUE(loop->addPartitions());
        partition = loop->partition(1);
        const std::string label = "GROW" + std::to_string(::getpid() % 100000);
        ASSERT_EQ(test::runTool({"mkntfs", "-F", "-Q", "-L", label, partition}).exitCode, 0);
        LinuxPlatformOptions options;
        options.settingsFile = (temp / "registry.ini").string();
        const auto platform = makeLinuxPlatform(options);
        for (const DriveEntry& d : platform->drives()) {
            if (d.entry == d.drive + " [" + label + "]") drive = d.drive;
        }
        ASSERT_FALSE(drive.empty()) << "the partition got no drive letter";
    }

    std::vector<std::string> restoreArgs() const {
        return {"image", "restore", image.string(), drive, "--yes"};
    }

    // The volume fills its partition, the NTFS tools accept it and every file reads back.
    void expectWholeAndEnlarged() const {
        const auto info =
            test::runTool({"ntfsresize", "--info", "--force", "--no-progress-bar", partition});
        EXPECT_EQ(info.exitCode, 0) << info.output;
        EXPECT_EQ(info.output.find("smaller than expected"), std::string::npos) << info.output;
        const auto check = test::runTool({"ntfsfix", "-n", partition});
        EXPECT_EQ(check.exitCode, 0) << check.output;
        EXPECT_EQ(check.output.find("BAD"), std::string::npos) << check.output;
        for (const auto& f : test::kFiles)
            EXPECT_TRUE(test::readBack(true, partition, f) == test::contentOf(f)) << f.path;
    }

    // What a restore that did not finish leaves: the restore marker in sector 0 and no NTFS boot
    // sector in the last (where a driver looks when sector 0 fails), so that nothing takes the
    // volume for a file system, and the drive list and the analysis say what it is.
    void expectInterruptedRestore() const {
        EXPECT_FALSE(probeFileSystem(partition));
        EXPECT_FALSE(ntfsLayout(test::readAt(partition, kPartitionBytes - 512, 512)));
        EXPECT_TRUE(test::readBack(true, partition, test::kFiles[0]).starts_with("("));
        const auto drives = test::cli({"drives"});
        EXPECT_NE(drives.out.find(drive + " [an interrupted restore]"), std::string::npos)
            << drives.out;
        const auto analysed = test::cli({"analyse", drive});
        EXPECT_NE(analysed.err.find(interruptedRestoreText(drive)), std::string::npos)
            << analysed.err;
    }

    test::TempDir temp;
    fs::path image = temp / "c.RAWC";
    std::unique_ptr<test::LoopDevice> loop;
    std::string partition;
    std::string drive;
};

constexpr const char* kEnlargedLines =
    "FS needs to be resized to:196607 sectors\n"
    "File system enlarged to 196607 sectors; no restart is needed.\n";

TEST_F(LoopRestore, AnNtfsImageOntoALargerPartitionIsEnlargedWithoutARestart) {
    const auto restored = test::cli(restoreArgs());
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.err.find(kEnlargedLines), std::string::npos) << restored.err;
    EXPECT_EQ(restored.err.find("reboot"), std::string::npos) << restored.err;
    expectWholeAndEnlarged();
}

// An aborted restore leaves a half-written volume that no enlargement can be run on: it is not
// tried, and the run ends as aborted. Its boot sector is not restored either: the volume shows as
// an interrupted restore. The next restore still enlarges: the partition decides, not what its
// boot sector says. The backup boot sector that the partition's former file system kept in its
// last sector is cleared by the first run, so that nothing takes it for the restored volume's.
TEST_F(LoopRestore, AnAbortedRestoreIsNotEnlargedAndTheNextOneIs) {
    const auto aborted = test::cliInterrupted(restoreArgs());
    EXPECT_EQ(aborted.status, 3) << aborted.err;
    EXPECT_NE(aborted.err.find("Restore aborted: the boot sector is not restored, so that nothing "
                               "mounts the half-restored volume; restore the image onto it again "
                               "in full.\nready ... \n"
                               "Restore aborted: the file system is not enlarged.\n"),
              std::string::npos)
        << aborted.err;
    EXPECT_EQ(aborted.err.find("Resize is required"), std::string::npos) << aborted.err;
    EXPECT_EQ(aborted.err.find("ntfsresize"), std::string::npos) << aborted.err;
    EXPECT_EQ(test::readAt(partition, kPartitionBytes - 512, 512), std::vector<uint8_t>(512, 0));
    expectInterruptedRestore();

    const auto restored = test::cli(restoreArgs());
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.err.find(kEnlargedLines), std::string::npos) << restored.err;
    expectWholeAndEnlarged();
}

// A restore killed on the way (SIGKILL: no handler runs, as in a crash or a power cut) leaves a
// volume that nothing mounts and that shows as an interrupted restore, never one that looks
// whole with files missing; the next restore completes it.
TEST_F(LoopRestore, AKilledRestoreLeavesAnInterruptedRestore) {
    bool interrupted = false;
    for (int attempt = 0; attempt < 5 && !interrupted; ++attempt) {
        std::vector<std::string> args = restoreArgs();
        test::CliProcess run(args);
        ASSERT_TRUE(run.waitFor("blocks to read:")) << run.err();
        run.signal(SIGKILL);
        // A run that ended first, or had written its boot sector, was not interrupted.
        interrupted =
            run.finish() == -1 && run.err().find("Closing file request") == std::string::npos;
    }
    ASSERT_TRUE(interrupted) << "every run ended before it could be killed";
    expectInterruptedRestore();

    const auto restored = test::cli(restoreArgs());
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.err.find(kEnlargedLines), std::string::npos) << restored.err;
    expectWholeAndEnlarged();
}

}  // namespace
}  // namespace sectorama
