// SPDX-License-Identifier: GPL-3.0-or-later
// Boot records on a real loop disk with a FAT32 and an NTFS partition: the MBR backed up as the
// disk's first sector; nothing written onto a mounted partition or under it, whatever the request;
// on the command line --yes answers the question only, so that random bytes, a table that does not
// fit, and a FAT32 boot sector onto the NTFS volume stay refused, and --force writes the latter
// two. Only the test's own loop disk is written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bootrecords/copy_boot_record.h"
#include "cli/cli.h"
#include "device/device_paths.h"
#include "platform/linux/linux_platform.h"
#include "support/cli_run.h"
#include "support/fuse_mount.h"
#include "support/loop_device.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kFatStart = 2048;    // partition 1, FAT32, 4 MiB
constexpr uint64_t kNtfsStart = 10240;  // partition 2, NTFS, 8 MiB

class BootRecordsLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing =
                test::missingLoopSupport({"losetup", "partx", "sfdisk", "mkfs.vfat", "mkntfs"});
            !missing.empty())
            GTEST_SKIP() << missing;
        if (const std::string missing = test::missingFuseSupport(test::FuseKind::Fat);
            !missing.empty())
            GTEST_SKIP() << missing;
        options.settingsFile = (temp / "registry.ini").string();
        options.smartLogFolder = (temp / "smart").string();
        options.rescueMapFolder = (temp / "maps").string();
        platform = makeLinuxPlatform(options);
        image = test::sparseImage(temp / "disk.img", 20 << 20);
        ASSERT_EQ(test::runTool({"sfdisk", "--quiet", image.string()},
                                "start=2048, size=8192, type=c\nstart=10240, size=16384, type=7\n")
                      .exitCode,
                  0);
        loop = std::make_unique<test::LoopDevice>(image);
        ASSERT_TRUE(loop->attached()) << loop->problem();
        ASSERT_TRUE(loop->addPartitions());
        ASSERT_EQ(test::runTool({"mkfs.vfat", "-F", "32", loop->partition(1)}).exitCode, 0);
        ASSERT_EQ(test::runTool({"mkntfs", "-F", "-Q", loop->partition(2)}).exitCode, 0);
        fatDrive = driveOf(loop->partition(1));
        ntfsDrive = driveOf(loop->partition(2));
        ASSERT_FALSE(fatDrive.empty());
        ASSERT_FALSE(ntfsDrive.empty());
        disk = std::to_string(loop->diskNumber());
    }

    std::string driveOf(const std::string& partition) const {
        for (const DriveEntry& d : platform->drives()) {
            const std::optional<DeviceIdentity> device = platform->identify(volumePath(d.drive));
            if (device && device->device == partition) return d.drive;
        }
        return {};
    }
    BootRecordOutcome apply(BootRecordKind kind, const std::string& device, const fs::path& file,
                            BootRecordAction action, bool force = false) {
        messages = {};
        return copyBootRecord(*platform, messages, {kind, device, file.string(), action, force});
    }
    // sectorama-cli on the real system, its settings in the test's folder.
    test::CliRun cli(const std::vector<std::string>& args) const {
        const LinuxPlatformOptions real = options;
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::runCli(args, out, err, [real](const auto&) {
            return PlatformChoice{makeLinuxPlatform(real), {}};
        });
        return {status, out.str(), err.str()};
    }
    std::vector<uint8_t> sector(uint64_t number) const {
        return test::readAt(loop->node(), number * 512, 512);
    }
    fs::path file(const char* name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(temp / name, std::ios::binary).close();
        test::writeAt(temp / name, 0, bytes);
        return temp / name;
    }

    test::TempDir temp;
    LinuxPlatformOptions options;
    std::unique_ptr<Platform> platform;
    fs::path image;
    std::unique_ptr<test::LoopDevice> loop;
    std::string fatDrive;
    std::string ntfsDrive;
    std::string disk;
    test::ScriptedMessages messages;
};

TEST_F(BootRecordsLoop, NothingIsWrittenOntoOrUnderAMountedPartition) {
    const fs::path mbr = temp / "disk.MBF";
    const fs::path boot = temp / "part.BSB";
    ASSERT_EQ(apply(BootRecordKind::MasterBootRecord, disk, mbr, BootRecordAction::Backup),
              BootRecordOutcome::Completed);
    ASSERT_EQ(apply(BootRecordKind::BootSector, fatDrive, boot, BootRecordAction::Backup),
              BootRecordOutcome::Completed);
    EXPECT_EQ(test::readAt(mbr, 0, 1024), sector(0));
    EXPECT_EQ(test::readAt(boot, 0, 1024), sector(kFatStart));

    // Writes that must not land: a changed boot code, a changed boot sector label.
    std::vector<uint8_t> changedMbr = sector(0);
    changedMbr[0] ^= 0xFF;
    std::vector<uint8_t> changedBoot = sector(kFatStart);
    changedBoot[71] ^= 0xFF;
    test::writeAt(mbr, 0, changedMbr);
    test::writeAt(boot, 0, changedBoot);
    const std::vector<uint8_t> mbrBefore = sector(0);
    const std::vector<uint8_t> bootBefore = sector(kFatStart);
    {
        test::FuseMount mount(test::FuseKind::Fat, loop->partition(1), temp / "mnt");
        ASSERT_TRUE(mount.mounted()) << mount.problem();
        for (const bool force : {false, true}) {
            SCOPED_TRACE(force ? "forced" : "not forced");
            EXPECT_EQ(
                apply(BootRecordKind::BootSector, fatDrive, boot, BootRecordAction::Restore, force),
                BootRecordOutcome::Refused);
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_NE(messages.shown[0].text.find(loop->partition(1) + " is held open by process"),
                      std::string::npos)
                << messages.shown[0].text;
            EXPECT_EQ(sector(kFatStart), bootBefore);

            EXPECT_EQ(apply(BootRecordKind::MasterBootRecord, disk, mbr, BootRecordAction::Restore,
                            force),
                      BootRecordOutcome::Refused);
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
            EXPECT_NE(messages.shown[0].text.find("Nothing was written to it.\r\n" +
                                                  loop->partition(1) + " is held open by process"),
                      std::string::npos)
                << messages.shown[0].text;
            EXPECT_EQ(sector(0), mbrBefore);
        }
        // On the command line --yes answers the question before the write, not the refusal.
        const test::CliRun yes = cli({"mbr", "restore", disk, mbr.string(), "--yes", "--force"});
        EXPECT_EQ(yes.status, 1);
        EXPECT_NE(yes.err.find("is in use. Nothing was written to it."), std::string::npos)
            << yes.err;
        EXPECT_EQ(sector(0), mbrBefore);
    }
    // Nobody uses it any more: written without a question, flushed, and the system asked to take
    // the table (a loop disk without partition scanning cannot, and the message says so).
    EXPECT_EQ(apply(BootRecordKind::MasterBootRecord, disk, mbr, BootRecordAction::Restore),
              BootRecordOutcome::Completed);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.starts_with(kOperationCompleted)) << messages.shown[0].text;
    EXPECT_EQ(sector(0), changedMbr);
    EXPECT_EQ(test::readAt(image, 0, 512), changedMbr) << "the sector reached the disk's image";
}

// --yes answers "are you sure" only: a file that is no record of the kind stays refused, and only
// --force writes it, after its warning.
TEST_F(BootRecordsLoop, YesWritesNoFileThatIsNoRecordOfTheKind) {
    std::vector<uint8_t> pastTheDisk = sector(0);
    const uint32_t diskSectors = 20 << 11;
    for (int i = 0; i < 4; ++i)  // partition 2 now ends one sector past the disk
        pastTheDisk[446 + 16 + 12 + static_cast<std::size_t>(i)] =
            static_cast<uint8_t>((diskSectors - kNtfsStart + 1) >> (8 * i));
    const fs::path random = file("random.bin", test::patternSector(7));
    const fs::path tooLong = file("long.MBF", pastTheDisk);
    const std::vector<uint8_t> mbrBefore = sector(0);
    const std::vector<uint8_t> bootBefore = sector(kFatStart);
    struct Case {
        std::vector<std::string> args;
        std::string holds;
    };
    const Case cases[] = {
        {{"mbr", "restore", disk, random.string()},
         " holds no boot record: its 512 bytes do not end in the signature 55 AA.\n"},
        {{"mbr", "restore", disk, tooLong.string()},
         " holds no master boot record: partition 2 of its table runs past the end of the disk "
         "(sectors 10240 to 40960; the disk has 40960).\n"},
        {{"bootsector", "restore", fatDrive, random.string()},
         " holds no boot record: its 512 bytes do not end in the signature 55 AA.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--yes");
        SCOPED_TRACE(args[0] + " " + args[3]);
        const test::CliRun run = cli(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("error: The file " + args[3] + c.holds + "Nothing was written to"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(sector(0), mbrBefore);
        EXPECT_EQ(sector(kFatStart), bootBefore);
    }
    const test::CliRun forced =
        cli({"bootsector", "restore", fatDrive, random.string(), "--yes", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.err.find("warning: The file " + random.string() +
                              " holds no boot record: its 512 bytes do not end in the signature "
                              "55 AA.\nIt is written all the same, as forced, to " +
                              fatDrive + "."),
              std::string::npos)
        << forced.err;
    EXPECT_EQ(sector(kFatStart), test::patternSector(7));
    EXPECT_EQ(sector(0), mbrBefore);
}

// The boot sector of the FAT32 volume written onto the NTFS volume would leave it unusable: the
// command line refuses it with --yes, naming both file systems, and writes it only with --force.
TEST_F(BootRecordsLoop, AFat32BootSectorOntoTheNtfsVolumeNeedsForce) {
    const fs::path fat32 = temp / "fat32.BSB";
    ASSERT_EQ(cli({"bootsector", "backup", fatDrive, fat32.string()}).status, 0);
    const std::vector<uint8_t> ntfsBefore = sector(kNtfsStart);
    const std::string named = "The file " + fat32.string() +
                              " holds the boot sector of a FAT32 volume, but " + ntfsDrive +
                              " is an NTFS volume.";

    const test::CliRun yes = cli({"bootsector", "restore", ntfsDrive, fat32.string(), "--yes"});
    EXPECT_EQ(yes.status, 1);
    EXPECT_NE(yes.err.find("warning: " + named), std::string::npos) << yes.err;
    EXPECT_NE(yes.err.find("(--yes does not answer this question; the command's --force does) "
                           "cancelled\n"),
              std::string::npos)
        << yes.err;
    EXPECT_EQ(sector(kNtfsStart), ntfsBefore);

    const test::CliRun forced =
        cli({"bootsector", "restore", ntfsDrive, fat32.string(), "--yes", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.err.find("warning: " + named), std::string::npos) << forced.err;
    EXPECT_EQ(sector(kNtfsStart), test::readAt(fat32, 0, 512));
}

}  // namespace
}  // namespace sectorama
