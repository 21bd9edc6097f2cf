// SPDX-License-Identifier: GPL-3.0-or-later
// The runs on real block devices: loop disks attached by the test to image files it made,
// partitioned by sfdisk and formatted by mkfs.vfat and mkntfs, mounted with fusefat and ntfs-3g.
// A disk copy takes every sector of a disk that ends in the middle of a cylinder; nothing is
// written to a device in use, to the volume that holds the image, or through an image file that is
// a device; letters do not move when a boot sector is damaged, and a device that changed after it
// was chosen is not opened. Only the test's own loop devices are written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <iostream>

#include "device/device_paths.h"
#include "device/open_modes.h"
#include "diskcopy/disk_copy.h"
#include "imaging/restore_image.h"
#include "platform/common/unique_fd.h"
#include "platform/linux/linux_platform.h"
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

using test::FuseKind;
using test::FuseMount;
using test::LoopDevice;
using test::noise;
using test::RecordingView;
using test::ScriptedMessages;

constexpr uint64_t kMiB = 1ull << 20;

// FNV-1a over everything the device holds: equal before and after means nothing was written.
uint64_t checksum(const std::string& node) {
    UniqueFd fd(::open(node.c_str(), O_RDONLY | O_CLOEXEC));
    uint64_t hash = 14695981039346656037ull;
    std::vector<uint8_t> buf(kMiB);
    for (ssize_t n; (n = ::read(fd.get(), buf.data(), buf.size())) > 0;) {
        for (ssize_t i = 0; i < n; ++i)
            hash = (hash ^ buf[static_cast<std::size_t>(i)]) * 1099511628211ull;
    }
    return hash;
}

void writeBytes(const std::string& node, uint64_t byteOffset, const std::vector<uint8_t>& bytes) {
    UniqueFd fd(::open(node.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::pwrite(fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(byteOffset)),
              static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::fsync(fd.get()), 0);
}

class LoopSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = test::missingLoopSupport(
                {"losetup", "partx", "sfdisk", "mkfs.vfat", "mkntfs", "cmp"});
            !missing.empty())
            GTEST_SKIP() << missing;
        LinuxPlatformOptions options;
        options.settingsFile = (temp_ / "registry.ini").string();
        platform_ = makeLinuxPlatform(options);
    }

    // A loop disk of `bytes` on a new image file, partitioned by the sfdisk script (none when
    // empty).
    LoopDevice& disk(const std::string& name, uint64_t bytes, const std::string& layout = {}) {
        const fs::path image = test::sparseImage(temp_ / (name + ".img"), bytes);
        if (!layout.empty()) {
            EXPECT_EQ(test::runTool({"sfdisk", "--quiet", image.string()}, layout).exitCode, 0);
        }
        loops_.push_back(std::make_unique<LoopDevice>(image));
        LoopDevice& loop = *loops_.back();
        if (!loop.attached())
            ADD_FAILURE() << "no loop device could be attached: " << loop.problem();
        if (!layout.empty()) {
            EXPECT_TRUE(loop.addPartitions());
        }
        return loop;
    }
    static void format(const std::vector<std::string>& command) {
        const test::ToolResult made = test::runTool(command);
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    // The drive letter of the volume on `node`, through the identity its letter resolves to.
    std::string driveOn(const std::string& node) {
        for (const DriveEntry& d : platform_->drives()) {
            const std::optional<DeviceIdentity> device = platform_->identify(volumePath(d.drive));
            if (device && device->device == node) return d.drive;
        }
        return {};
    }

    OperationRun restore(const std::string& drive, const fs::path& image) {
        RestorePlan plan;
        plan.destination.drive = drive;
        plan.destination.volume = platform_->identify(volumePath(drive));
        plan.image.path = image.string();
        std::error_code ec;  // a link to a device has no file size
        plan.image.fileBytes = fs::is_regular_file(image, ec) ? fs::file_size(image) : kMiB;
        messages_ = {};
        view_ = {};
        return restoreImage(*platform_, messages_, view_, plan);
    }

    OperationRun copy(const LoopDevice& source, const LoopDevice& target, int64_t sectors) {
        messages_ = {};
        view_ = {};
        return copyDisk(*platform_, messages_, view_,
                        {std::to_string(source.diskNumber()),
                         std::to_string(target.diskNumber()),
                         {},
                         {},
                         sectors});
    }

    // The one error box of a refused run, which must name every piece.
    void expectRefusal(const OperationRun& run, const std::vector<std::string>& pieces) {
        EXPECT_FALSE(run.transfer);
        ASSERT_EQ(messages_.shown.size(), 1u) << view_.text();
        EXPECT_EQ(messages_.shown[0].icon, MsgIcon::Error);
        for (const std::string& piece : pieces)
            EXPECT_NE(messages_.shown[0].text.find(piece), std::string::npos)
                << messages_.shown[0].text;
    }

    fs::path writeImageFile(const fs::path& file) {
        const std::vector<uint8_t> bytes = noise(kMiB, 7);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    test::TempDir temp_;
    std::vector<std::unique_ptr<LoopDevice>> loops_;  // after temp_: detached before the images go
    std::unique_ptr<Platform> platform_;
    ScriptedMessages messages_;
    RecordingView view_;
};

// sfdisk's one partition runs to the last sector of a 301 MiB disk, 5,978 sectors past the last
// whole cylinder. The copy takes all of it; a 299 MiB disk is refused, also when it is chosen
// after the panel's check.
TEST_F(LoopSafety, ADiskThatEndsMidCylinderIsCopiedWhole) {
    LoopDevice& source = disk("source", 301 * kMiB, "label: dos\n,,c\n");
    LoopDevice& target = disk("target", 301 * kMiB);
    LoopDevice& small = disk("small", 299 * kMiB);
    ASSERT_TRUE(source.attached() && target.attached() && small.attached());
    format({"mkfs.vfat", "-F", "32", source.partition(1)});
    writeBytes(source.node(), 301 * kMiB - kMiB, noise(kMiB, 1));  // the partition's tail

    ScriptedMessages panelMessages;
    DiskCopyChoice choice;
    choice.source.number = std::to_string(source.diskNumber());
    choice.destination.number = std::to_string(target.diskNumber());
    showSourceValues(*platform_, panelMessages, choice);
    showDestinationValues(*platform_, panelMessages, choice);
    EXPECT_EQ(choice.source.facts->geometry.cylinders, 38);
    EXPECT_EQ(choice.source.total, 616448);
    EXPECT_EQ(choice.destination.total, 616448);
    EXPECT_TRUE(panelMessages.shown.empty());
    ASSERT_TRUE(choice.nextEnabled);

    messages_ = {};
    view_ = {};
    const OperationRun copied = copyDisk(*platform_, messages_, view_, copyPlan(choice));
    ASSERT_TRUE(copied.transfer) << messages_.texts().size();
    EXPECT_TRUE(copied.transfer->clean());
    EXPECT_EQ(test::runTool({"cmp", source.node(), target.node()}).exitCode, 0)
        << "every sector is copied";

    const uint64_t before = checksum(small.node());
    choice.destination.number = std::to_string(small.diskNumber());
    showDestinationValues(*platform_, panelMessages, choice);
    EXPECT_EQ(choice.destination.total, 612352);
    EXPECT_EQ(
        panelMessages.texts(),
        (std::vector<std::string>{"Source and destination disk parameters do not allow copying!"}));
    expectRefusal(copy(source, small, *choice.source.total),
                  {"Source and destination disk parameters do not allow copying!"});
    EXPECT_EQ(checksum(small.node()), before);
}

// Mounted with fusefat (which leaves only its open descriptor as a trace) or with ntfs-3g (which
// also holds the lock and shows in mountinfo): neither the volume nor its disk is written.
TEST_F(LoopSafety, AMountedDestinationIsNotWritten) {
    LoopDevice& target = disk("target", 64 * kMiB, "label: dos\n,40MiB,c\n,,7\n");
    LoopDevice& source = disk("source", 64 * kMiB);
    ASSERT_TRUE(target.attached() && source.attached());
    format({"mkfs.vfat", "-F", "32", "-s", "1", target.partition(1)});
    format({"mkntfs", "-F", "-Q", target.partition(2)});
    const fs::path image = writeImageFile(temp_ / "image.RAWT");
    struct Case {
        FuseKind kind;
        int partition;
        const char* trace;  // what the message says about the use
    };
    for (const Case& c : {Case{FuseKind::Fat, 1, "is held open by process"},
                          Case{FuseKind::Ntfs, 2, "is mounted on"}}) {
        SCOPED_TRACE(c.partition);
        if (const std::string missing = test::missingFuseSupport(c.kind); !missing.empty()) {
            std::cout << "[ SKIPPED  ] partition " << c.partition << ": " << missing << '\n';
            continue;
        }
        const std::string node = target.partition(c.partition);
        const std::string drive = driveOn(node);
        ASSERT_FALSE(drive.empty());
        FuseMount mount(c.kind, node, temp_ / ("mnt" + std::to_string(c.partition)));
        ASSERT_TRUE(mount.mounted()) << mount.problem();
        const uint64_t before = checksum(target.node());

        expectRefusal(restore(drive, image),
                      {drive + " (" + node + ")", node + " " + c.trace, "Nothing was written"});
        expectRefusal(
            copy(source, target, 131072),
            {R"(\\.\PhysicalDrive)" + std::to_string(target.diskNumber()), node + " " + c.trace});
        EXPECT_EQ(checksum(target.node()), before);
    }
}

// The image lies on the volume it would be restored onto.
TEST_F(LoopSafety, TheVolumeThatHoldsTheImageIsNotRestoredOnto) {
    LoopDevice& target = disk("target", 64 * kMiB, "label: dos\n,40MiB,c\n,,7\n");
    ASSERT_TRUE(target.attached());
    format({"mkfs.vfat", "-F", "32", "-s", "1", target.partition(1)});
    format({"mkntfs", "-F", "-Q", target.partition(2)});
    for (const auto& [kind, partition] :
         {std::pair{FuseKind::Fat, 1}, std::pair{FuseKind::Ntfs, 2}}) {
        SCOPED_TRACE(partition);
        if (const std::string missing = test::missingFuseSupport(kind); !missing.empty()) {
            std::cout << "[ SKIPPED  ] partition " << partition << ": " << missing << '\n';
            continue;
        }
        const std::string node = target.partition(partition);
        const std::string drive = driveOn(node);
        ASSERT_FALSE(drive.empty());
        FuseMount mount(kind, node, temp_ / ("mnt" + std::to_string(partition)));
        ASSERT_TRUE(mount.mounted()) << mount.problem();
        const fs::path image = writeImageFile(mount.dir() / "image.RAWT");
        const uint64_t before = checksum(target.node());
        expectRefusal(restore(drive, image), {"lies on " + drive + " (" + node + ")"});
        EXPECT_EQ(checksum(target.node()), before);
    }
}

// A name checked and then opened can be swapped for a link to a disk: the opened descriptor is
// judged, and a device is no image file, read or written.
TEST_F(LoopSafety, AnImageFileThatLinksToADiskIsRefused) {
    LoopDevice& target = disk("target", 64 * kMiB, "label: dos\n,,c\n");
    LoopDevice& other = disk("other", 8 * kMiB);
    ASSERT_TRUE(target.attached() && other.attached());
    format({"mkfs.vfat", "-F", "32", "-s", "1", target.partition(1)});
    writeBytes(other.node(), 0, noise(kMiB, 3));
    const fs::path link = temp_ / "image.RAWT";
    fs::create_symlink(other.node(), link);
    const uint64_t targetBefore = checksum(target.node());
    const uint64_t otherBefore = checksum(other.node());

    const std::string drive = driveOn(target.partition(1));
    ASSERT_FALSE(drive.empty());
    expectRefusal(restore(drive, link),
                  {link.string() + " is not a regular file (it is a block device)"});
    for (OpenMode mode : {OpenMode::modeImageCreate, OpenMode::modeImageOpen}) {
        const OpenResult opened = openDevice(*platform_, link.string(), mode);
        EXPECT_FALSE(opened.ok());
        EXPECT_NE(opened.problem.find("not a regular file"), std::string::npos) << opened.problem;
    }
    EXPECT_EQ(checksum(target.node()), targetBefore);
    EXPECT_EQ(checksum(other.node()), otherBefore);
}

// Letters follow disks and partition numbers, not what a probe recognises; an identity taken
// before a change opens nothing after it.
TEST_F(LoopSafety, LettersStayAndAChangedDeviceIsRefused) {
    test::LoopDeviceLock holdTheMachinesDisks;  // across the detach below
    LoopDevice& loop = disk("disk", 64 * kMiB, "label: dos\n,20MiB,6\n,20MiB,7\n,,6\n");
    ASSERT_TRUE(loop.attached());
    format({"mkfs.vfat", "-F", "16", loop.partition(1)});
    format({"mkntfs", "-F", "-Q", loop.partition(2)});
    format({"mkfs.vfat", "-F", "16", loop.partition(3)});
    const std::vector<std::string> drives{driveOn(loop.partition(1)), driveOn(loop.partition(2)),
                                          driveOn(loop.partition(3))};
    for (const std::string& d : drives) ASSERT_FALSE(d.empty());
    EXPECT_EQ(platform_->volumeFsName(drives[0]), "FAT");

    writeBytes(loop.partition(1), 0, std::vector<uint8_t>(512, 0));
    EXPECT_EQ(platform_->volumeFsName(drives[0]), "") << "no file system is recognised there now";
    EXPECT_EQ((std::vector<std::string>{driveOn(loop.partition(1)), driveOn(loop.partition(2)),
                                        driveOn(loop.partition(3))}),
              drives);
    EXPECT_EQ(platform_->volumeFsName(drives[1]), "NTFS");

    const std::optional<DeviceIdentity> second = platform_->identify(volumePath(drives[1]));
    const std::optional<DeviceIdentity> whole =
        platform_->identify(diskPath(std::to_string(loop.diskNumber())));
    ASSERT_TRUE(second && whole);
    EXPECT_TRUE(platform_->openIdentified(*second, {kGenericRead}).ok());

    ASSERT_EQ(
        test::runTool({"sfdisk", "--quiet", loop.node()}, "label: dos\n,20MiB,6\n,10MiB,7\n,,6\n")
            .exitCode,
        0);
    ASSERT_TRUE(loop.addPartitions());
    const OpenResult moved = platform_->openIdentified(*second, {kGenericRead});
    EXPECT_FALSE(moved.ok());
    EXPECT_EQ(
        moved.problem.find(volumePath(drives[1]) + " (" + loop.partition(2) + ") is no longer"), 0u)
        << moved.problem;

    loops_.clear();  // detached: the number now names a loop device without a medium
    const OpenResult gone = platform_->openIdentified(*whole, {kGenericRead});
    EXPECT_FALSE(gone.ok());
    EXPECT_FALSE(gone.problem.empty());
}

// lock() finds the node by name again, as the data open did: a node that names another device by
// then is refused, and that device is not claimed.
TEST_F(LoopSafety, ALockThroughANodeSwappedForAnotherDeviceIsRefused) {
    LoopDevice& held = disk("held", 8 * kMiB);
    LoopDevice& other = disk("other", 8 * kMiB);
    ASSERT_TRUE(held.attached() && other.attached());
    const fs::path node = temp_ / "volume";
    const auto makeNode = [&node](const std::string& device) {
        struct stat st {};
        ASSERT_EQ(::stat(device.c_str(), &st), 0);
        fs::remove(node);
        ASSERT_EQ(::mknod(node.c_str(), S_IFBLK | 0600, st.st_rdev), 0) << std::strerror(errno);
    };
    makeNode(held.node());
    OpenResult opened = openDevice(*platform_, node.string(), OpenMode::modeRead);
    ASSERT_TRUE(opened.ok()) << opened.problem;
    makeNode(other.node());
    EXPECT_FALSE(opened.handle->lock());
    const UniqueFd claim(::open(other.node().c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
    EXPECT_TRUE(claim.valid()) << "the other device was claimed";

    makeNode(held.node());
    EXPECT_TRUE(opened.handle->lock());
}

}  // namespace
}  // namespace sectorama
