// Boot records on a real loop disk with one FAT32 partition: the MBR backed up as the disk's first
// sector, a boot sector not written onto its mounted partition, and an MBR written under it only
// when the question that names the mount is answered OK. Only the test's own loop disk is written.
#include <gtest/gtest.h>

#include "bootrecords/copy_boot_record.h"
#include "device/device_paths.h"
#include "platform/linux/linux_platform.h"
#include "support/fuse_mount.h"
#include "support/loop_device.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

class BootRecordsLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing =
                test::missingLoopSupport({"losetup", "partx", "sfdisk", "mkfs.vfat"});
            !missing.empty())
            GTEST_SKIP() << missing;
        if (const std::string missing = test::missingFuseSupport(test::FuseKind::Fat);
            !missing.empty())
            GTEST_SKIP() << missing;
        LinuxPlatformOptions options;
        options.settingsFile = (temp / "registry.ini").string();
        platform = makeLinuxPlatform(options);
        image = test::sparseImage(temp / "disk.img", 8 << 20);
        ASSERT_EQ(
            test::runTool({"sfdisk", "--quiet", image.string()}, "start=2048, size=8192, type=c\n")
                .exitCode,
            0);
        loop = std::make_unique<test::LoopDevice>(image);
        ASSERT_TRUE(loop->attached()) << loop->problem();
        ASSERT_TRUE(loop->addPartitions());
        ASSERT_EQ(test::runTool({"mkfs.vfat", "-F", "32", loop->partition(1)}).exitCode, 0);
        for (const DriveEntry& d : platform->drives()) {
            const std::optional<DeviceIdentity> device = platform->identify(volumePath(d.drive));
            if (device && device->device == loop->partition(1)) drive = d.drive;
        }
        ASSERT_FALSE(drive.empty());
    }

    BootRecordOutcome apply(BootRecordKind kind, const std::string& device, const fs::path& file,
                            BootRecordAction action) {
        messages = {};
        return copyBootRecord(*platform, messages, {kind, device, file.string(), action});
    }
    std::vector<uint8_t> sector(uint64_t byteOffset) const {
        return test::readAt(loop->node(), byteOffset, 512);
    }

    test::TempDir temp;
    std::unique_ptr<Platform> platform;
    fs::path image;
    std::unique_ptr<test::LoopDevice> loop;
    std::string drive;
    test::ScriptedMessages messages;
};

TEST_F(BootRecordsLoop, NothingIsWrittenUnderAMountedPartitionUnlessTheUserSaysSo) {
    const std::string disk = std::to_string(loop->diskNumber());
    const fs::path mbr = temp / "disk.MBF";
    const fs::path boot = temp / "part.BSB";
    ASSERT_EQ(apply(BootRecordKind::MasterBootRecord, disk, mbr, BootRecordAction::Backup),
              BootRecordOutcome::Completed);
    ASSERT_EQ(apply(BootRecordKind::BootSector, drive, boot, BootRecordAction::Backup),
              BootRecordOutcome::Completed);
    EXPECT_EQ(test::readAt(mbr, 0, 1024), sector(0));
    EXPECT_EQ(test::readAt(boot, 0, 1024), sector(2048 * 512));

    // Writes that must not land: a changed boot code, a changed boot sector label.
    std::vector<uint8_t> changedMbr = sector(0);
    changedMbr[0] ^= 0xFF;
    std::vector<uint8_t> changedBoot = sector(2048 * 512);
    changedBoot[71] ^= 0xFF;
    test::writeAt(mbr, 0, changedMbr);
    test::writeAt(boot, 0, changedBoot);
    const std::vector<uint8_t> mbrBefore = sector(0);
    const std::vector<uint8_t> bootBefore = sector(2048 * 512);
    {
        test::FuseMount mount(test::FuseKind::Fat, loop->partition(1), temp / "mnt");
        ASSERT_TRUE(mount.mounted()) << mount.problem();

        EXPECT_EQ(apply(BootRecordKind::BootSector, drive, boot, BootRecordAction::Restore),
                  BootRecordOutcome::Refused);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find(loop->partition(1) + " is held open by process"),
                  std::string::npos)
            << messages.shown[0].text;
        EXPECT_EQ(sector(2048 * 512), bootBefore);

        messages = {};
        messages.answers = {MsgAnswer::Cancel};
        EXPECT_EQ(copyBootRecord(*platform, messages,
                                 {BootRecordKind::MasterBootRecord, disk, mbr.string(),
                                  BootRecordAction::Restore}),
                  BootRecordOutcome::Declined);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find("is in use:\r\n" + loop->partition(1) +
                                              " is held open by process"),
                  std::string::npos)
            << messages.shown[0].text;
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

}  // namespace
}  // namespace sectorama
