// SPDX-License-Identifier: GPL-3.0-or-later
// Image restore: the compatibility check, "Next >>", and the run on a virtual machine with its
// worked log, unreadable image blocks, lost writes and the size adjustment at its end.
#include <gtest/gtest.h>

#include "device/device_paths.h"
#include "device/open_modes.h"
#include "imaging/restore_image.h"
#include "platform/virtual/virtual_platform.h"
#include "platform/volume/ntfs_volume.h"
#include "platform/volume/restore_marker.h"
#include "support/boot_sectors.h"
#include "support/forwarding_handle.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/small_volumes.h"
#include "support/temp_dir.h"
#include "support/throwing_platform.h"
#include "transfer/safe_mode_warning.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::readAt;
using test::RecordingView;
using test::ScriptedMessages;
using test::TempDir;

TEST(CheckRestoreMatch, KindsAndSizes) {
    using Kind = std::optional<VolumeKind>;
    using Size = std::optional<int64_t>;
    constexpr Kind kFat = VolumeKind::Fat;
    constexpr Kind kFat32 = VolumeKind::Fat32;
    constexpr Kind kNtfs = VolumeKind::Ntfs;
    struct Case {
        Kind image;
        Size imageSize;
        Kind destination;
        Size destinationSize;
        bool before;
        const char* message;  // "" = none
        bool after;
    };
    const Case cases[] = {
        {kFat32, 2000000, kFat32, 2000000, false, "", true},
        {kFat32, 2000000, kFat32, 2000001, true, "Destination not equal!", false},
        {kFat32, 2000000, kFat32, 1999999, true, "Destination not equal!", false},
        {kFat, 40000, kFat, 40000, false, "", true},
        {kNtfs, 20000000, kNtfs, 30000000, false, "", true},
        {kNtfs, 20000000, kNtfs, 20000000, false, "", true},
        {kNtfs, 20000000, kNtfs, 19999999, true, "Destination not equal or larger!", false},
        {kNtfs, 20000000, kFat32, 30000000, true, "No FS match!", false},
        // The image chosen before the destination.
        {kFat32, 2000000, {}, {}, true, "No FS match!", false},
        {{}, 2000000, kNtfs, 2000000, true, "", true},  // image not decoded: nothing changes
        {kNtfs, {}, kNtfs, 2000000, false, "", false},
        // A FAT destination of unknown size matches no image, not even an empty one.
        {kFat, 0, kFat, {}, true, "Destination not equal!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fileSystemSizeText(c.imageSize) + " onto " +
                     fileSystemSizeText(c.destinationSize));
        RestoreChoice choice;
        choice.plan.image.kind = c.image;
        choice.plan.image.fileSystemSectors = c.imageSize;
        choice.plan.destination.kind = c.destination;
        choice.plan.destination.fileSystemSectors = c.destinationSize;
        choice.nextEnabled = c.before;
        ScriptedMessages messages;
        checkRestoreMatch(messages, choice);
        EXPECT_EQ(choice.nextEnabled, c.after);
        if (*c.message == '\0') {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, c.message);
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
        }
    }
}

// A machine with a destination volume d: (old contents 0x5A) and the image file image.RAWC,
// whose reads can fail where a test says, and a plan that restores the file onto d:. The image is
// the sector pattern behind a small FAT whose clusters are all in use, so that the restore takes
// it for complete. Another volume e: (zeros, disk 2) when asked for. The platform counts the
// handles left open.
struct Scenario {
    Scenario(uint64_t imageSectors, std::map<std::string, std::string> imageKeys = {},
             std::map<std::string, std::string> volumeKeys = {}, uint64_t volumeSectors = 512,
             bool otherVolume = false) {
        MachineBuilder machine(dir.path());
        machine.addDisk(0, volumeSectors + 64, {{0x07, 64, static_cast<uint32_t>(volumeSectors)}});
        machine.addFile("image", "image.RAWC", imageKeys);
        machine.addPartitionVolume('d', 0, 1, volumeKeys);
        if (otherVolume) machine.addImageVolume('e', machine.addDisk(2, 64));
        machine.write();
        test::writeAt(machine.diskImage(0), 64 * 512,
                      std::vector<uint8_t>(volumeSectors * 512, 0x5A));
        test::writePatternImage(imageFile, imageSectors, imageSectors);
        test::writeFatAllocation(imageFile, imageSectors, imageSectors);
        volumeFile = machine.diskImage(0);
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        platform = std::make_unique<test::ThrowingPlatform>(std::move(loaded.platform));
        plan.destination.drive = "d:";
        plan.destination.volume = platform->identify(volumePath("d:"));
        plan.image.path = imageFile.string();
        plan.image.fileBytes = imageSectors * 512;
    }

    OperationRun run() { return restoreImage(*platform, messages, view, plan); }
    // The plan of an NTFS image of imageSize sectors onto a destination NTFS of destinationSize.
    void ntfs(int64_t imageSize, int64_t destinationSize) {
        plan.image.kind = plan.destination.kind = VolumeKind::Ntfs;
        plan.image.fileSystemSectors = imageSize;
        plan.destination.fileSystemSectors = destinationSize;
    }
    // The same with the image an NTFS of imageSize sectors (its backup boot sector after them).
    void ntfsImage(uint64_t imageSize, int64_t destinationSize) {
        test::writeNtfsAllocation(imageFile, imageSize, 3);
        test::writeAt(imageFile, imageSize * 512, image(0, 1));
        ntfs(static_cast<int64_t>(imageSize), destinationSize);
    }
    int openHandles() const { return platform->openHandles(); }
    std::vector<uint8_t> volume(uint64_t sector, uint64_t count) const {
        return readAt(volumeFile, (64 + sector) * 512, count * 512);
    }
    std::vector<uint8_t> old(uint64_t count) const {
        return std::vector<uint8_t>(count * 512, 0x5A);
    }
    std::vector<uint8_t> image(uint64_t sector, uint64_t count) const {
        return readAt(imageFile, sector * 512, count * 512);
    }
    // Sector 0 holds the restore marker, recording what the destination held before.
    void expectMarker(const std::string& formerFileSystem, uint64_t formerSectors) const {
        const std::optional<RestoreMarker> marker = readRestoreMarker(volume(0, 1));
        ASSERT_TRUE(marker) << "no restore marker in sector 0";
        EXPECT_EQ(marker->formerFileSystem, formerFileSystem);
        EXPECT_EQ(marker->formerSectors, formerSectors);
    }
    bool logHas(const std::string& text) const {
        return view.text().find(text) != std::string::npos;
    }

    TempDir dir;
    std::filesystem::path imageFile = dir / "image.RAWC";
    std::filesystem::path volumeFile;
    std::unique_ptr<test::ThrowingPlatform> platform;
    ScriptedMessages messages;
    RecordingView view;
    RestorePlan plan;
};

// The worked 10 GiB complete NTFS image, counted from the file's size without copying it: an abort
// before the first block makes it the last, and leaves the restore marker in sector 0 (it says so
// before "ready ... "; a run that completes has no such line). A lower-case name restores alike
// but is not called complete.
TEST(RestoreImage, TheWorkedLogOfALargeCompleteNtfsImage) {
    for (const char* name : {"image.RAWC", "image.rawc"}) {
        SCOPED_TRACE(name);
        Scenario s(128);
        std::filesystem::rename(s.imageFile, s.dir / name);
        s.plan.image.path = (s.dir / name).string();
        s.plan.image.fileBytes = 10733958144u;
        s.ntfs(20964761, 20964761);
        s.view.onPump = [&s](int) {
            if (s.view.progressMax > 0) s.view.abortField = true;
        };
        const OperationRun result = s.run();
        const bool complete = std::string(name).ends_with("RAWC");
        EXPECT_EQ(s.view.text(),
                  "Opened_Disk_Handle for Drive d: = Success ...\r\n"
                  "Drive was succesfully locked for exclusive access = True\r\n"
                  "Opening image file: " +
                      s.plan.image.path +
                      " ...\r\n"
                      "file opened success.\r\n" +
                      std::string(complete ? "is complete NTFS image\r\n" : "") +
                      "sectors to read:20964762\r\n"
                      "blocks to read:327574\r\n"
                      "count = 327575\r\n"
                      "26\r\n"
                      "rest bytes: 13312\r\n"
                      "rest bytes read:13312\r\n"
                      "Flushing cache request sent ... \r\n"
                      "Closing file request sent ... \r\n"
                      "Restore aborted: the boot sector is not restored, so that nothing mounts "
                      "the half-restored volume; restore the image onto it again in full.\r\n"
                      "ready ... \r\n");
        EXPECT_EQ(s.view.statuses,
                  (std::vector<std::string>{"Try locking drive for exclusive access ... ",
                                            "Open File ... ", "restoring image file ...",
                                            "Restore complete", "Ready."}));
        s.expectMarker("NTFS", 20964761);
        EXPECT_EQ(s.volume(1, 63 + 26), readAt(s.dir / name, 512, (63 + 26) * 512));
        EXPECT_EQ(s.volume(64 + 26, 1), s.old(1));
        EXPECT_FALSE(result.restartRequested);
        EXPECT_TRUE(s.messages.shown.empty());
        EXPECT_EQ(s.openHandles(), 0);
    }
}

// An image block that cannot be read: one box for it, its place keeps the old contents, every
// later block and the remainder land at their own offsets.
TEST(RestoreImage, AnUnreadableImageBlockKeepsTheOldContentsThere) {
    struct Case {
        const char* name;
        const char* unreadable;
        uint64_t badBlock;
    };
    for (const Case& c : {Case{"block 3", "130", 3}, Case{"the last block", "300", 5}}) {
        SCOPED_TRACE(c.name);
        Scenario s(330, {{"unreadable", c.unreadable}});
        const OperationRun result = s.run();
        const uint64_t bad = (c.badBlock - 1) * 64;
        EXPECT_EQ(s.volume(0, bad), s.image(0, bad));
        EXPECT_EQ(s.volume(bad, 64), s.old(64));
        EXPECT_EQ(s.volume(bad + 64, 330 - bad - 64), s.image(bad + 64, 330 - bad - 64));
        EXPECT_EQ(s.volume(330, 1), s.old(1));
        EXPECT_EQ(s.messages.texts(),
                  (std::vector<std::string>{"An error occurred while reading the drive!"}));
        EXPECT_EQ(s.messages.shown[0].icon, MsgIcon::Error);
        EXPECT_TRUE(s.logHas("count = 6\r\n10\r\nrest bytes: 5120\r\nrest bytes read:5120\r\n"))
            << s.view.text();
        ASSERT_TRUE(result.transfer);
        EXPECT_EQ(result.transfer->blocksNotRead, 1);
    }
}

TEST(RestoreImage, LostWritesAreLoggedAfterTheClosingLineAndReported) {
    Scenario s(200, {}, {{"unwritable", "70"}});
    s.run();
    EXPECT_TRUE(
        s.logHas("Closing file request sent ... \r\nBlocks not written:1 (64 "
                 "sectors/block)\r\nready ... \r\n"))
        << s.view.text();
    EXPECT_EQ(s.messages.texts(),
              (std::vector<std::string>{"One or more errors occurred while writing! "}));
}

// An NTFS image onto a larger partition is followed by its enlargement to fill the partition;
// onto one that it fills nothing more happens. The partition decides, not the size that the
// destination's boot sector stated (the panel's): an aborted restore may have left the image's
// there. Here there is no NTFS for ntfsresize to grow: the run says why and ends as failed, the
// volume keeps what was restored, and nothing restarts.
TEST(RestoreImage, ThePartitionDecidesTheEnlargementNotItsBootSector) {
    struct Case {
        uint64_t partitionSectors;
        int64_t destinationSize;  // what its boot sector stated when it was chosen
        const char* resizedTo;    // nullptr: no enlargement
    };
    const Case cases[] = {{512, 199, "511"}, {512, 30000000, "511"}, {200, 30000000, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.partitionSectors) + " " + std::to_string(c.destinationSize));
        Scenario s(200, {}, {}, c.partitionSectors);
        s.ntfsImage(199, c.destinationSize);
        const OperationRun result = s.run();
        EXPECT_FALSE(result.restartRequested);
        EXPECT_EQ(result.failed, c.resizedTo != nullptr);
        if (c.resizedTo != nullptr) {
            EXPECT_TRUE(
                s.logHas("ready ... \r\n"
                         "Destination volume file system is larger than restored file system!\r\n"
                         "Resize is required ... \r\n"
                         "File system resize ford: requested ...\r\n"
                         "Opened_Disk_Handle for Drive d: = Success ...\r\n"
                         "FS needs to be resized to:" +
                         std::string(c.resizedTo) + " sectors\r\n"))
                << s.view.text();
            ASSERT_EQ(s.messages.shown.size(), 1u);
            EXPECT_TRUE(s.messages.shown[0].text.starts_with(
                "The file system on d: could not be enlarged"));
        } else {
            EXPECT_FALSE(s.logHas("Resize")) << s.view.text();
            EXPECT_TRUE(s.messages.shown.empty());
        }
        EXPECT_EQ(s.volume(0, 200), s.image(0, 200));
        EXPECT_FALSE(std::filesystem::exists(s.dir / "events.log"));
        EXPECT_EQ(s.openHandles(), 0);
    }
}

// An abort stops the copy after the block in hand; the short remainder follows where the copy
// stopped. The half-written volume keeps the restore marker in sector 0 and is not enlarged, and
// the run ends as aborted, not as failed.
TEST(RestoreImage, AnAbortedRestoreIsNotEnlarged) {
    Scenario s(200);
    s.ntfsImage(199, 199);
    s.view.onPump = [&s](int) {
        if (s.view.progressMax > 0) s.view.abortField = true;
    };
    const OperationRun result = s.run();
    ASSERT_TRUE(result.transfer);
    EXPECT_TRUE(result.transfer->aborted);
    EXPECT_EQ(result.transfer->blocksCopied, 1);
    EXPECT_TRUE(
        s.logHas("rest bytes read:4096\r\n"
                 "Flushing cache request sent ... \r\n"
                 "Closing file request sent ... \r\n"
                 "Restore aborted: the boot sector is not restored, so that nothing "
                 "mounts the half-restored volume; restore the image onto it again in "
                 "full.\r\n"
                 "ready ... \r\n"
                 "Restore aborted: the file system is not enlarged.\r\n"))
        << s.view.text();
    EXPECT_FALSE(s.logHas("Resize")) << s.view.text();
    s.expectMarker("NTFS", 199);
    EXPECT_EQ(s.volume(1, 63 + 8), s.image(1, 63 + 8));
    EXPECT_EQ(s.volume(64 + 8, 127), s.old(127));
    EXPECT_FALSE(result.failed);
    EXPECT_TRUE(s.messages.shown.empty());
    EXPECT_EQ(s.openHandles(), 0);
}

// The partition's last sector may hold the backup boot sector of the file system that was there
// before, which would describe another volume than the restored one. It is zeroed when the
// restored volume keeps its backup elsewhere (the sector after its file system); what else lies
// there is not touched. A sector that cannot be cleared is a lost write.
TEST(RestoreImage, TheFormerBackupBootSectorAtThePartitionsEndIsCleared) {
    struct Case {
        const char* name;
        bool formerBackup;  // in the last sector before the restore; else the old contents
        uint64_t partitionSectors;
        bool unwritable = false;  // the last sector
    };
    const Case cases[] = {
        {"a former backup", true, 512},
        {"other data", false, 512},
        {"the restored backup's place", true, 200},
        {"an unwritable former backup", true, 512, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> keys;
        if (c.unwritable) keys["unwritable"] = std::to_string(c.partitionSectors - 1);
        Scenario s(200, {}, keys, c.partitionSectors);
        s.ntfsImage(199, 199);
        const uint64_t last = c.partitionSectors - 1;
        if (c.formerBackup) {
            std::vector<uint8_t> former = s.image(0, 1);
            former[40] = static_cast<uint8_t>(last);
            former[41] = static_cast<uint8_t>(last >> 8);
            test::writeAt(s.volumeFile, (64 + last) * 512, former);
        }
        const OperationRun result = s.run();
        EXPECT_EQ(s.volume(199, 1), s.image(0, 1)) << "the restored volume's backup boot sector";
        ASSERT_TRUE(result.transfer);
        EXPECT_EQ(result.transfer->blocksNotWritten, c.unwritable ? 1 : 0);
        EXPECT_EQ(s.logHas("The former file system's backup boot sector at the end of the volume "
                           "could not be cleared.\r\nsectors to read:200\r\n"),
                  c.unwritable)
            << s.view.text();
        if (last == 199 || c.unwritable) continue;
        EXPECT_EQ(s.volume(last, 1), c.formerBackup ? std::vector<uint8_t>(512, 0) : s.old(1));
    }
}

// The boot sector is the last thing a restore writes: until the copy's closing flush is done,
// sector 0 holds the restore marker, and no NTFS boot sector lies in the partition's last sector
// (where a driver looks when sector 0 fails), though the former file system kept its backup there
// and the restored one keeps its own there; both come after it. The log is that of any run.
TEST(RestoreImage, TheBootSectorsAreWrittenLast) {
    for (const bool ntfs : {false, true}) {
        SCOPED_TRACE(ntfs ? "NTFS filling its partition" : "FAT");
        const uint64_t sectors = ntfs ? 200 : 330;
        Scenario s(sectors, {}, {}, ntfs ? 200 : 512);
        if (ntfs) {
            s.ntfsImage(199, 199);
            test::writeAt(s.volumeFile, (64 + 199) * 512, s.image(0, 1));
        } else {
            s.plan.destination.kind = VolumeKind::Fat;
            s.plan.destination.fileSystemSectors = 330;
        }
        bool looked = false;
        s.view.onLog = [&](const std::string& line) {
            if (line != "Closing file request sent ... ") return;
            looked = true;
            s.expectMarker(ntfs ? "NTFS" : "FAT", ntfs ? 199 : 330);
            EXPECT_FALSE(ntfsLayout(s.volume(ntfs ? 199 : 511, 1)));
            EXPECT_EQ(s.volume(1, sectors - 2), s.image(1, sectors - 2));
        };
        const OperationRun result = s.run();
        EXPECT_TRUE(looked);
        EXPECT_EQ(s.volume(0, sectors), s.image(0, sectors));
        ASSERT_TRUE(result.transfer);
        EXPECT_TRUE(result.transfer->clean());
        EXPECT_TRUE(s.logHas("Closing file request sent ... \r\nready ... \r\n")) << s.view.text();
        EXPECT_FALSE(s.logHas("boot sector")) << s.view.text();
        EXPECT_TRUE(s.messages.shown.empty());
    }
}

// Over a scenario's platform: the `occurrence`-th write that starts at byteOffset, through the
// handles opened for writing on a device, fails, as a sector that fails only when written again
// might.
class FailingWriteAt final : public test::ForwardingPlatform {
  public:
    FailingWriteAt(Platform& inner, uint64_t byteOffset, int occurrence)
        : ForwardingPlatform(inner), byteOffset_(byteOffset), occurrence_(occurrence) {}

    OpenResult openIdentified(const DeviceIdentity& device, const OpenRequest& request) override {
        OpenResult opened = ForwardingPlatform::openIdentified(device, request);
        if (opened.ok() && (request.desiredAccess & kGenericWrite) != 0)
            opened.handle = std::make_unique<Handle>(std::move(opened.handle), *this);
        return opened;
    }

  private:
    class Handle final : public test::ForwardingHandle {
      public:
        Handle(HandlePtr inner, FailingWriteAt& owner)
            : ForwardingHandle(std::move(inner)), owner_(owner) {}
        std::size_t write(std::span<const uint8_t> buf) override {
            if (position() == owner_.byteOffset_ && ++owner_.seen_ == owner_.occurrence_) return 0;
            return ForwardingHandle::write(buf);
        }

      private:
        FailingWriteAt& owner_;
    };

    uint64_t byteOffset_;
    int occurrence_;
    int seen_ = 0;
};

// A restore whose boot sector cannot be restored at the end leaves the marker there and says so;
// a failed write of it, or of the backup boot sector, is a lost write like any other. A marker
// that cannot be written stops the restore before anything else is written.
TEST(RestoreImage, WhatBecomesOfTheBootSectorsWhenTheyCannotBeWritten) {
    const std::string notRestored =
        "The boot sector could not be restored: nothing mounts the volume until an image is "
        "restored onto it in full.\r\nready ... \r\n";
    {
        SCOPED_TRACE("the first block cannot be read");
        Scenario s(330, {{"unreadable", "10"}});
        const OperationRun result = s.run();
        s.expectMarker("", 0);
        EXPECT_TRUE(s.logHas("Closing file request sent ... \r\n" + notRestored)) << s.view.text();
        ASSERT_TRUE(result.transfer);
        EXPECT_EQ(result.transfer->blocksNotRead, 1);
        EXPECT_EQ(result.transfer->blocksNotWritten, 0);
    }
    {
        SCOPED_TRACE("the boot sector's write fails");
        Scenario s(330);
        FailingWriteAt platform(*s.platform, 0, 2);  // the marker's is the first
        const OperationRun result = restoreImage(platform, s.messages, s.view, s.plan);
        s.expectMarker("", 0);
        EXPECT_EQ(s.volume(1, 329), s.image(1, 329));
        EXPECT_TRUE(s.logHas("Closing file request sent ... \r\n" + notRestored)) << s.view.text();
        ASSERT_TRUE(result.transfer);
        EXPECT_EQ(result.transfer->blocksNotWritten, 1);
        EXPECT_EQ(s.messages.texts(),
                  (std::vector<std::string>{"One or more errors occurred while writing! "}));
    }
    {
        SCOPED_TRACE("the backup boot sector's write fails");
        Scenario s(200);
        s.ntfsImage(199, 199);
        FailingWriteAt platform(*s.platform, 199 * 512, 1);
        const OperationRun result = restoreImage(platform, s.messages, s.view, s.plan);
        EXPECT_EQ(s.volume(0, 199), s.image(0, 199));
        EXPECT_TRUE(
            s.logHas("Closing file request sent ... \r\n"
                     "The backup boot sector could not be written.\r\nready ... \r\n"))
            << s.view.text();
        ASSERT_TRUE(result.transfer);
        EXPECT_EQ(result.transfer->blocksNotWritten, 1);
    }
    {
        SCOPED_TRACE("the marker cannot be written");
        Scenario s(330, {}, {{"unwritable", "0"}});
        const OperationRun result = s.run();
        EXPECT_TRUE(result.failed);
        EXPECT_FALSE(result.transfer);
        EXPECT_EQ(s.volume(0, 512), s.old(512));
        EXPECT_FALSE(s.logHas("sectors to read")) << s.view.text();
        EXPECT_EQ(s.messages.texts(),
                  (std::vector<std::string>{
                      "The boot sector of d: could not be written: nothing was restored."}));
        EXPECT_EQ(s.openHandles(), 0);
        EXPECT_EQ(s.view.statuses.back(), "Ready.");
    }
}

// The main window stays usable during a restore: another volume chosen on the panel meanwhile
// must not receive the size adjustment, nor the restored one the other's size.
TEST(RestoreImage, AnotherDestinationChosenDuringTheRunGetsNoSizeAdjustment) {
    Scenario s(200, {}, {}, 512, true);
    s.ntfsImage(199, 199);
    s.view.onPump = [&s](int) {
        if (s.view.progressMax == 0) return;
        s.plan.destination.drive = "e:";
        s.plan.destination.volume = s.platform->identify(volumePath("e:"));
        s.plan.destination.fileSystemSectors = 50000000;
    };
    const OperationRun result = s.run();
    EXPECT_FALSE(result.restartRequested);
    EXPECT_TRUE(s.logHas("File system resize ford: requested ...\r\n")) << s.view.text();
    EXPECT_TRUE(s.logHas("FS needs to be resized to:511 sectors\r\n")) << s.view.text();
    EXPECT_EQ(readAt(s.dir / "disks/disk2.img", 0, 512), std::vector<uint8_t>(512, 0));
    EXPECT_EQ(s.volume(0, 200), s.image(0, 200));
    EXPECT_FALSE(std::filesystem::exists(s.dir / "events.log"));
}

TEST(RestoreImage, FailedOpens) {
    {
        SCOPED_TRACE("destination refused: the window closes before anything changes");
        Scenario s(128, {}, {{"open", "denied"}});
        const OperationRun result = s.run();
        EXPECT_EQ(result.end, RunEnd::CloseWindow);
        EXPECT_TRUE(s.view.running.empty());
        EXPECT_EQ(s.messages.texts(),
                  (std::vector<std::string>{
                      "Error opening the drive.\r\nClose some applications and try again."}));
    }
    {
        SCOPED_TRACE("image held by another run: the destination is closed unchanged");
        Scenario s(128);
        OpenResult holder = s.platform->open(s.imageFile.string(),
                                             {kGenericRead, kShareReadWrite, kOpenExisting, 0});
        ASSERT_TRUE(holder.ok());
        const OperationRun result = s.run();
        EXPECT_EQ(result.end, RunEnd::Ready);
        EXPECT_FALSE(result.transfer);
        EXPECT_EQ(s.messages.texts(),
                  (std::vector<std::string>{fileInUseText(s.imageFile.string())}));
        EXPECT_EQ(s.volume(0, 128), s.old(128));
        holder.handle.reset();
        EXPECT_EQ(s.openHandles(), 0);
        EXPECT_EQ(s.view.statuses.back(), "Ready.");
    }
}

// Outside safe mode the restore asks first; in safe mode it goes on without a question.
TEST(RestoreImageNext, WarnsOutsideSafeMode) {
    for (const bool safeMode : {false, true}) {
        TempDir dir;
        MachineBuilder machine(dir.path());
        if (safeMode) machine.setMachine("safe_mode", "yes");
        machine.write();
        auto platform = std::move(loadVirtualMachine(dir.path().string()).platform);
        ASSERT_TRUE(platform);
        for (MsgAnswer answer : {MsgAnswer::Ok, MsgAnswer::Cancel}) {
            ScriptedMessages messages;
            messages.answers = {answer};
            EXPECT_EQ(safeModeOrConfirmed(*platform, messages, kRestoreSafeModeWarning),
                      safeMode || answer == MsgAnswer::Ok);
            if (safeMode) {
                EXPECT_TRUE(messages.shown.empty());
                continue;
            }
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text,
                      "It is advised to perform this restore in safe mode,\r\ncontinueing may lead "
                      "to undesired results!\r\n\r\nPress OK to continue anyway.");
            EXPECT_EQ(messages.shown[0].title, "Warning!");
            EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
        }
    }
}

}  // namespace
}  // namespace sectorama
