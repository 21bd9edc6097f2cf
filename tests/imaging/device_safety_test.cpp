// SPDX-License-Identifier: GPL-3.0-or-later
// The imaging runs and the devices they touch: a restore writes nothing to a volume that is in
// use or that holds the image itself; no run takes a device for an image file. Each refusal comes
// before the first write, with a message that names the device and the reason, every handle
// closed.
#include <gtest/gtest.h>

#include "device/device_paths.h"
#include "imaging/create_image.h"
#include "imaging/resize_ntfs.h"
#include "imaging/restore_choice.h"
#include "imaging/restore_image.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"
#include "support/throwing_platform.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::readAt;
using test::RecordingView;
using test::ScriptedMessages;
using test::TempDir;

constexpr uint64_t kVolumeSectors = 512;
constexpr uint64_t kImageSectors = 200;

// d: is partition 1 of disk 0 (old contents 0x5A) with its root folder drives/d; the image is a
// pattern file in the machine folder unless a test puts it elsewhere.
struct Restore {
    explicit Restore(std::map<std::string, std::string> volumeKeys = {},
                     std::map<std::string, std::string> diskKeys = {}) {
        std::filesystem::create_directories(dir / "drives/d");
        MachineBuilder machine(dir.path());
        machine.addDisk(0, kVolumeSectors + 64, {{0x07, 64, kVolumeSectors}}, diskKeys);
        machine.addDisk(1, kImageSectors);
        volumeKeys.emplace("root", "drives/d");
        machine.addPartitionVolume('d', 0, 1, volumeKeys);
        machine.write();
        test::writeAt(machine.diskImage(0), 64 * 512, old());
        test::writePatternImage(dir / "image.RAWT", kImageSectors, kImageSectors);
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        EXPECT_TRUE(loaded.platform) << loaded.error;
        platform = std::make_unique<test::ThrowingPlatform>(std::move(loaded.platform));
        plan.destination.drive = "d:";
        plan.destination.volume = platform->identify(volumePath("d:"));
        plan.image.path = (dir / "image.RAWT").string();
        plan.image.fileBytes = kImageSectors * 512;
    }
    OperationRun run() { return restoreImage(*platform, messages, view, plan); }
    std::vector<uint8_t> volume() const {
        return readAt(dir / "disks/disk0.img", 64 * 512, kVolumeSectors * 512);
    }
    static std::vector<uint8_t> old() { return std::vector<uint8_t>(kVolumeSectors * 512, 0x5A); }

    // Nothing written, nothing left open, one error box holding every given piece of text.
    void expectRefused(const OperationRun& result, const std::vector<std::string>& pieces) const {
        EXPECT_FALSE(result.transfer);
        EXPECT_FALSE(result.restartRequested);
        EXPECT_EQ(volume(), old());
        EXPECT_EQ(platform->openHandles(), 0);
        ASSERT_EQ(messages.shown.size(), 1u) << view.text();
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
        for (const std::string& piece : pieces)
            EXPECT_NE(messages.shown[0].text.find(piece), std::string::npos)
                << messages.shown[0].text;
        EXPECT_EQ(view.text().find("sectors to read:"), std::string::npos) << view.text();
    }

    TempDir dir;
    std::unique_ptr<test::ThrowingPlatform> platform;
    ScriptedMessages messages;
    RecordingView view;
    RestorePlan plan;
};

TEST(RestoreSafety, AVolumeInUseIsNotWritten) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> volumeKeys;
        std::map<std::string, std::string> diskKeys;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"the lock is refused",
         {{"lock", "refuse"}},
         {},
         {"d:", "could not be locked", "Nothing was written"}},
        {"mounted",
         {{"mounted", "/media/data"}},
         {},
         {"d:", "mounted on /media/data", "Nothing was written"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore r(c.volumeKeys, c.diskKeys);
        const OperationRun result = r.run();
        r.expectRefused(result, c.pieces);
        EXPECT_EQ(result.end, RunEnd::Ready);
        EXPECT_EQ(r.view.statuses.back(), "Ready.");
    }
}

// The image would be overwritten while it is read.
TEST(RestoreSafety, AnImageOnTheDestinationVolumeIsRefused) {
    for (const char* name : {"host path", "drive path"}) {
        SCOPED_TRACE(name);
        Restore r;
        std::filesystem::rename(r.dir / "image.RAWT", r.dir / "drives/d/image.RAWT");
        r.plan.image.path = std::string(name) == "host path"
                                ? (r.dir / "drives/d/image.RAWT").string()
                                : R"(d:\image.RAWT)";
        r.expectRefused(r.run(), {"d:", "the volume it would be restored onto"});
    }
}

// Opened first, judged by what was opened: a device is no image file.
TEST(RestoreSafety, AnImageThatIsADeviceIsRefused) {
    Restore r;
    r.plan.image.path = R"(\\.\PhysicalDrive1)";
    r.expectRefused(r.run(), {R"(\\.\PhysicalDrive1)", "not a regular file"});
}

TEST(RestoreSafety, ThePanelDoesNotReadADeviceAsAnImage) {
    Restore r;
    DetailRows details;
    RestoreChoice choice;
    chooseRestoreImage(*r.platform, r.messages, choice, R"(\\.\PhysicalDrive1)", details);
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_NE(r.messages.shown[0].text.find("not a regular file (it is a block device)"),
              std::string::npos)
        << r.messages.shown[0].text;
    EXPECT_FALSE(choice.plan.image.kind);
    EXPECT_EQ(r.platform->openHandles(), 0);
}

// The size adjustment writes the restored volume's boot sector: not while somebody uses it, and
// then no restart either.
TEST(ResizeSafety, AVolumeInUseGetsNoAdjustment) {
    Restore r(std::map<std::string, std::string>{{"mounted", "/media/data"}});
    const std::optional<DeviceIdentity> volume = r.platform->identify(R"(\\.\d:)");
    ASSERT_TRUE(volume);
    EXPECT_EQ(resizeNtfs(*r.platform, r.messages, r.view, 30000000, "d:", *volume),
              ResizeOutcome::NotOpened);
    EXPECT_EQ(r.volume(), r.old());
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_NE(r.messages.shown[0].text.find("d: is mounted on /media/data"), std::string::npos)
        << r.messages.shown[0].text;
    EXPECT_FALSE(std::filesystem::exists(r.dir / "events.log"));
    EXPECT_EQ(r.platform->openHandles(), 0);
}

TEST(CreateSafety, ADeviceIsNeverWrittenAsTheImageFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    Restore r;
    const ImageCreationPlan plan{"d:", ImageKind::Truncated, ImageSizes{0, 64}, {}, "/dev/full"};
    const OperationRun result = createImage(*r.platform, r.messages, r.view, plan);
    EXPECT_FALSE(result.transfer);
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].text,
              "/dev/full is not a regular file (it is a character device): an image file must be a "
              "plain file. "
              "Nothing was read or written.");
    EXPECT_EQ(r.platform->openHandles(), 0);
    EXPECT_FALSE(std::filesystem::exists("/dev/full.partial"));
}

}  // namespace
}  // namespace sectorama
