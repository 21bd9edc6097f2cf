// SPDX-License-Identifier: GPL-3.0-or-later
// The linux backend on real block devices: loop devices attached by the test to image files it
// made, partitioned by sfdisk, with partitions added by partx. Nothing else is written to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "device/device_paths.h"
#include "device/disk_list.h"
#include "device/open_modes.h"
#include "platform/common/unique_fd.h"
#include "platform/linux/block_devices.h"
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

// Every image here is a sparse file, so sectors nobody wrote read back as zeros; the write test
// depends on that for the sectors around its pattern.
constexpr uint64_t kDiskBytes = 64ull << 20;

// Makes a sparse file of kDiskBytes at file. Callers hand the returned path straight to
// LoopDevice, so each disk in this file is exactly 64 MiB.
fs::path sparseImage(const fs::path& file) {
    return test::sparseImage(file, kDiskBytes);
}

using test::LoopDevice;
using test::missingLoopSupport;

// Each platform keeps its settings file inside the test's own temporary directory, so no run reads
// settings that another run left.
std::unique_ptr<Platform> platformIn(const test::TempDir& temp) {
    LinuxPlatformOptions options;
    options.settingsFile = (temp / "registry.ini").string();
    return makeLinuxPlatform(options);
}

// Opens path for reading and reads up to count bytes from its start. The vector is cut to the
// count read returned, so a short read gives a shorter result and a failed open gives an empty
// one. Callers compare the result with bytes taken directly from the image file.
std::vector<uint8_t> readFrom(Platform& platform, const std::string& path, std::size_t count) {
    OpenResult opened = openDevice(platform, path, OpenMode::modeRead);
    if (!opened.ok()) return {};
    std::vector<uint8_t> buf(count);
    buf.resize(opened.handle->read(buf));
    return buf;
}

// Only cylinders and bytes per sector vary between callers; 255 heads, 63 sectors per track and
// the media type are fixed. A failing ASSERT here returns only from this helper, so the calling
// test goes on to its next check.
void expectGeometry(const std::optional<DiskGeometry>& g, int64_t cylinders,
                    uint32_t bytesPerSector) {
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->cylinders, cylinders);
    EXPECT_EQ(g->tracksPerCylinder, 255u);
    EXPECT_EQ(g->sectorsPerTrack, 63u);
    EXPECT_EQ(g->bytesPerSector, bytesPerSector);
    EXPECT_EQ(g->mediaType, 12u);
}

// Little-endian 32-bit value at byte at of b; b must hold at least at + 4 bytes.
uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// A 64 MiB disk: partition 1 (40 MiB) FAT32, partition 2 (the rest) NTFS, each with a label
// unique to this process so that loop disks of other runs cannot be mistaken for it.
class LinuxLoopDisk : public ::testing::Test {
  protected:
    // Tools or loop devices that are missing make the test skip rather than fail. The steps depend
    // on their order: sfdisk writes the table into the image before it is attached, partx then
    // makes the partition nodes, and only then can the file systems be made on those nodes. The
    // platform is made last, so its drive list sees the volumes already labelled.
    void SetUp() override {
        if (const std::string missing =
                missingLoopSupport({"losetup", "partx", "sfdisk", "mkfs.vfat", "mkntfs"});
            !missing.empty())
            GTEST_SKIP() << missing;
        image_ = sparseImage(temp_ / "disk.img");
        ASSERT_EQ(
            test::runTool({"sfdisk", "--quiet", image_.string()}, "label: dos\n,40MiB,c\n,,7\n")
                .exitCode,
            0);
        loop_ = std::make_unique<LoopDevice>(image_, 512);
        if (!loop_->attached())
            GTEST_SKIP() << "no loop device could be attached: " << loop_->problem();
        ASSERT_TRUE(loop_->addPartitions());
        // Taking getpid() modulo 100000 keeps the suffix to at most five digits, so SFAT plus the
        // suffix fits in the 11 characters of a FAT label. For example, pid 123456 gives SFAT23456
        // and SNTFS23456.
        const std::string suffix = std::to_string(::getpid() % 100000);
        fatLabel_ = "SFAT" + suffix;
        ntfsLabel_ = "SNTFS" + suffix;
        ASSERT_EQ(test::runTool(
                      {"mkfs.vfat", "-F", "32", "-s", "1", "-n", fatLabel_, loop_->partition(1)})
                      .exitCode,
                  0);
        ASSERT_EQ(
            test::runTool({"mkntfs", "-F", "-Q", "-L", ntfsLabel_, loop_->partition(2)}).exitCode,
            0);
        platform_ = platformIn(temp_);
    }

    // The drive letter of the volume labelled `label`, checked through the drive list's entry.
    std::string driveLabelled(const std::string& label) {
        // An entry counts only when it is exactly the drive, a space and the label in brackets.
        // When nothing matches, the empty string returned is turned into an assertion failure by
        // the tests.
        for (const DriveEntry& d : platform_->drives()) {
            if (d.entry == d.drive + " [" + label + "]") return d.drive;
        }
        return {};
    }
    // Reads a partition's start sector from the image's DOS partition table and multiplies it by
    // 512. Each entry is 16 bytes, starting at byte 446 + 16 x (number - 1), and the start sector
    // sits at bytes 8 to 11 of the entry. Partition 2's entry therefore starts at byte 462. number
    // counts from 1.
    uint64_t partitionStartByte(std::size_t number) const {
        return uint64_t{le32(test::readAt(image_, 446 + 16 * (number - 1), 16), 8)} * 512;
    }

    test::TempDir temp_;
    fs::path image_;
    std::unique_ptr<LoopDevice> loop_;  // after temp_: detached before the image is removed
    std::string fatLabel_;
    std::string ntfsLabel_;
    // Built at the very end of SetUp, after both volumes carry their labels.
    std::unique_ptr<Platform> platform_;
};

TEST_F(LinuxLoopDisk, EnumerationCountsTheLoopDiskAndReadsItsGeometryAndSectors) {
    test::ScriptedMessages messages;
    std::vector<std::string> listed;
    // The callback receives each disk's name in turn. Because no message is shown, the enumeration
    // met no error along the way.
    ASSERT_EQ(listDisks(*platform_, messages, [&](const std::string& n) { listed.push_back(n); }),
              EnumerationOutcome::Complete);
    EXPECT_TRUE(messages.shown.empty());
    // The names must be 0, 1, 2 and so on in order, so the loop disk's number indexes straight
    // into listed.
    for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], std::to_string(i));
    const int n = loop_->diskNumber();
    ASSERT_GE(n, 0);
    ASSERT_LT(static_cast<std::size_t>(n), listed.size());
    // The disk number just past the last listed one must give not found, which shows that the list
    // covered every disk.
    EXPECT_TRUE(
        platform_->open(diskPathUpper(static_cast<int>(listed.size())), {}).error.notFound());

    // 64 MiB = 8 whole cylinders of 255 x 63 x 512 bytes, from sysfs (modeQuery) and ioctls alike.
    expectGeometry(getGeometry(*platform_, n), 8, 512);
    // An open handle must report the same geometry as getGeometry. The first sector read through
    // the device must equal the image file's first sector.
    OpenResult disk = openDevice(*platform_, diskPath(std::to_string(n)), OpenMode::modeRead);
    ASSERT_TRUE(disk.ok());
    expectGeometry(disk.handle->geometry(), 8, 512);
    EXPECT_EQ(disk.handle->size(), kDiskBytes);
    EXPECT_EQ(readFrom(*platform_, diskPath(std::to_string(n)), 512), test::readAt(image_, 0, 512));

    // modeQuery opens the disk without data access, so read returns 0 bytes, yet the size is still
    // known.
    OpenResult query = openDevice(*platform_, diskPathUpper(n), OpenMode::modeQuery);
    ASSERT_TRUE(query.ok());
    std::vector<uint8_t> buf(512);
    EXPECT_EQ(query.handle->read(buf), 0u) << "no data access was asked for";
    EXPECT_EQ(query.handle->size(), kDiskBytes);
}

TEST_F(LinuxLoopDisk, DriveListLettersThePartitionsWithTheirNamesAndLabels) {
    const std::string fat = driveLabelled(fatLabel_);
    const std::string ntfs = driveLabelled(ntfsLabel_);
    ASSERT_FALSE(fat.empty());
    ASSERT_FALSE(ntfs.empty());
    // The letters are compared as characters: the NTFS partition's letter is the FAT partition's
    // letter plus one.
    EXPECT_EQ(ntfs[0], fat[0] + 1) << "partitions of a disk get consecutive letters";
    EXPECT_EQ(platform_->volumeFsName(fat), "FAT32");
    EXPECT_EQ(platform_->volumeFsName(ntfs), "NTFS");

    struct Row {
        std::string drive;
        std::size_t partition;
    };
    // The first sector of each volume, read through its drive letter, must match the image at the
    // start offset taken from the partition table.
    for (const Row& row : {Row{fat, 1}, Row{ntfs, 2}}) {
        SCOPED_TRACE(row.drive);
        EXPECT_EQ(readFrom(*platform_, volumePath(row.drive), 512),
                  test::readAt(image_, partitionStartByte(row.partition), 512));
    }
    OpenResult volume = openDevice(*platform_, volumePath(fat), OpenMode::modeRead);
    ASSERT_TRUE(volume.ok());
    // 40 MiB, the size sfdisk gave partition 1.
    EXPECT_EQ(volume.handle->size(), 40ull << 20);
}

TEST_F(LinuxLoopDisk, LockIsRefusedWhileAnotherExclusiveHolderExists) {
    const std::string fat = driveLabelled(fatLabel_);
    ASSERT_FALSE(fat.empty());
    OpenResult volume = openDevice(*platform_, volumePath(fat), OpenMode::modeRead);
    ASSERT_TRUE(volume.ok());
    {
        // On Linux, opening a block device with O_EXCL claims it exclusively. While this holder is
        // alive, the handle's lock must be refused.
        UniqueFd holder(::open(loop_->partition(1).c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
        ASSERT_TRUE(holder.valid());
        EXPECT_FALSE(volume.handle->lock());
    }
    // The holder's descriptor closes at the end of the block, so the lock now succeeds. From then
    // on, an exclusive open by anyone else fails until the handle is closed.
    EXPECT_TRUE(volume.handle->lock());
    UniqueFd refused(::open(loop_->partition(1).c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
    EXPECT_FALSE(refused.valid()) << "the lock holds the partition";
    volume.handle->close();
    UniqueFd after(::open(loop_->partition(1).c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
    EXPECT_TRUE(after.valid()) << "closing the handle ends the lock";
}

TEST_F(LinuxLoopDisk, FilesOnALetteredVolumeLiveUnderItsMountPoint) {
    if (const std::string missing = test::missingFuseSupport(test::FuseKind::Ntfs);
        !missing.empty())
        GTEST_SKIP() << missing;
    const std::string ntfs = driveLabelled(ntfsLabel_);
    ASSERT_FALSE(ntfs.empty());
    const fs::path dir = temp_ / "mnt";
    // The volume is mounted over FUSE at dir. Files below are created through the drive letter and
    // checked through the mount point.
    test::FuseMount mount(test::FuseKind::Ntfs, loop_->partition(2), dir);
    if (!mount.mounted()) GTEST_SKIP() << "ntfs-3g could not mount here: " << mount.problem();
    // sub is created through the mount; the drive-letter path below only names it.
    fs::create_directory(dir / "sub");

    {
        // A drive-letter path with backslashes must reach the file under the mount point. The
        // handle is dropped at the end of the block, before the file is read back through the
        // mount.
        OpenResult created =
            openDevice(*platform_, ntfs + R"(\sub\new.img)", OpenMode::modeImageCreate);
        ASSERT_TRUE(created.ok()) << platform_->errorText(created.error.code);
        const std::string text = "hello";
        EXPECT_EQ(
            created.handle->write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}),
            5u);
    }
    EXPECT_EQ(test::readAt(dir / "sub" / "new.img", 0, 16),
              (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    // Two '..' steps above the drive's root resolve to the same file, so its five bytes come back.
    EXPECT_EQ(readFrom(*platform_, ntfs + R"(\..\..\sub\new.img)", 16).size(), 5u)
        << "'..' stops at the root";

    // later.img does not exist yet. Its file system name comes from the directory it would be in,
    // both by host path and by drive-letter path.
    EXPECT_EQ(platform_->pathFsName((dir / "sub" / "later.img").string()), "NTFS");
    EXPECT_EQ(platform_->pathFsName(ntfs + R"(\sub\later.img)"), "NTFS");

    OpenResult volume = openDevice(*platform_, volumePath(ntfs), OpenMode::modeRead);
    ASSERT_TRUE(volume.ok());
    EXPECT_FALSE(volume.handle->lock()) << "a mounted volume cannot be locked";
}

// Every sector count of the program is in 512-byte sectors; a disk of 4096-byte sectors must not
// look eight times smaller (a copy by its geometry would take an eighth of it).
TEST(LinuxLoop4kSectors, GeometryCountsTheWholeDiskIn512ByteSectors) {
    if (const std::string missing = missingLoopSupport({"losetup"}); !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir temp;
    // The loop device gets 4096-byte logical sectors over the same 64 MiB image.
    LoopDevice loop(sparseImage(temp / "4k.img"), 4096);
    if (!loop.attached()) GTEST_SKIP() << "no loop device could be attached: " << loop.problem();
    const int n = loop.diskNumber();
    ASSERT_GE(n, 0);
    auto platform = platformIn(temp);

    expectGeometry(getGeometry(*platform, n), 8, 512);  // 64 MiB / (255 x 63 x 512) = 8.16
    OpenResult disk = openDevice(*platform, diskPath(std::to_string(n)), OpenMode::modeRead);
    ASSERT_TRUE(disk.ok());
    expectGeometry(disk.handle->geometry(), 8, 512);
    // The size in bytes is the image's size, whatever the sector size.
    EXPECT_EQ(disk.handle->size(), kDiskBytes);

    // The node named as a host path is a device too, with or without data access.
    for (uint32_t access : {0u, kGenericRead}) {
        // The disk is opened by its /dev node instead of its disk number, once with access 0 (no
        // data) and once with kGenericRead. Both opens must report the same geometry.
        OpenResult byNode =
            platform->open(loop.node(), OpenRequest{access, kShareReadWrite, kOpenExisting, 0});
        ASSERT_TRUE(byNode.ok()) << access;
        expectGeometry(byNode.handle->geometry(), 8, 512);
    }
}

// A write through the device handle reaches the disk: a fresh open reads it back, and so does the
// image file behind the loop device. A handle opened for reading writes nothing.
TEST(LinuxLoopWrite, AWriteThroughTheDiskHandleReadsBackThroughAFreshOpen) {
    if (const std::string missing = missingLoopSupport({"losetup"}); !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir temp;
    const fs::path image = sparseImage(temp / "disk.img");
    LoopDevice loop(image, 512);
    if (!loop.attached()) GTEST_SKIP() << "no loop device could be attached: " << loop.problem();
    const int n = loop.diskNumber();
    ASSERT_GE(n, 0);
    auto platform = platformIn(temp);
    const std::string disk = diskPath(std::to_string(n));
    // Byte 512000, the start of sector 1000, well away from the partition table in sector 0.
    constexpr uint64_t kAt = 1000 * 512;
    std::vector<uint8_t> pattern(8 * 512);
    // Eight sectors of bytes 7i + 1 modulo 256, so most bytes differ from the zeros of the sparse
    // image.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 1);

    {
        // A handle opened for reading must accept the seek but write 0 bytes.
        OpenResult reader = openDevice(*platform, disk, OpenMode::modeRead);
        ASSERT_TRUE(reader.ok());
        ASSERT_TRUE(reader.handle->seek(kAt));
        EXPECT_EQ(reader.handle->write(pattern), 0u);
    }
    {
        // The data is flushed and the handle closed before the disk is reopened, so the fresh
        // handle below reads what reached the device.
        OpenResult writer = openDevice(*platform, disk, OpenMode::modeWrite);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer.handle->seek(kAt));
        EXPECT_EQ(writer.handle->write(pattern), pattern.size());
        EXPECT_TRUE(writer.handle->flush());
        writer.handle->close();
    }
    OpenResult fresh = openDevice(*platform, disk, OpenMode::modeRead);
    ASSERT_TRUE(fresh.ok());
    // One sector before the pattern and one after it are read as well: 512 + 4096 + 512 = 5120
    // bytes, starting at byte 511488.
    ASSERT_TRUE(fresh.handle->seek(kAt - 512));
    std::vector<uint8_t> back(pattern.size() + 1024);
    ASSERT_EQ(fresh.handle->read(back), back.size());
    // The middle 4096 bytes must be the pattern. The first and last bytes come from the
    // neighbouring sectors and must still be the sparse image's zeros.
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 512, back.end() - 512), pattern);
    EXPECT_EQ(back.front(), 0) << "the sector before is untouched";
    EXPECT_EQ(back.back(), 0) << "the sector after is untouched";
    // The image file behind the loop device holds the pattern at the same offset.
    EXPECT_EQ(test::readAt(image, kAt, pattern.size()), pattern);
}

}  // namespace
}  // namespace sectorama
