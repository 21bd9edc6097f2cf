// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "device/volume_lock.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::RecordingView;
using test::ScriptedMessages;
using test::TempDir;

// Disk 0 has one FAT partition, which carries volume c:. Disk 1 has no partitions and refuses the
// lock. Disk 2 also refuses the lock, and its partition carries d:, whose open is denied and which
// is mounted on /media/d. Each test builds a fresh machine in its own temporary directory.
class OpenForOperation : public ::testing::Test {
  protected:
    void SetUp() override {
        MachineBuilder machine(dir.path());
        machine.addDisk(0, 4096, {{0x06, 64, 2048}});
        machine.addDisk(1, 4096, {}, {{"lock", "refuse"}});
        machine.addDisk(2, 4096, {{0x06, 64, 2048}}, {{"lock", "refuse"}});
        machine.addPartitionVolume('c', 0, 1, {{"fs", "FAT"}});
        machine.addPartitionVolume('d', 2, 1,
                                   {{"open", "denied"}, {"fs", "FAT"}, {"mounted", "/media/d"}});
        machine.write();
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        platform = std::move(loaded.platform);
    }

    // Members are destroyed in reverse order, so the platform goes before the directory that holds
    // its files.
    TempDir dir;
    std::unique_ptr<Platform> platform;
    ScriptedMessages messages;
    RecordingView view;
};

// A successful read open writes two log lines and one status line, the status set just before
// locking. It pumps the view once and shows no message box.
TEST_F(OpenForOperation, OpensLogsSetsTheStatusPumpsAndLocks) {
    const OperationOpen opened =
        openForOperation(*platform, messages, view, volumePath("c:"), "c:", OpenMode::modeRead);
    ASSERT_EQ(opened.outcome, OpenOutcome::Opened);
    ASSERT_TRUE(opened.handle);
    EXPECT_TRUE(opened.handle->isOpen());
    EXPECT_EQ(view.text(),
              "Opened_Disk_Handle for Drive c: = Success ...\r\n"
              "Drive was succesfully locked for exclusive access = True\r\n");
    EXPECT_EQ(view.statuses,
              (std::vector<std::string>{"Try locking drive for exclusive access ... "}));
    EXPECT_EQ(view.pumps, 1);
    EXPECT_TRUE(messages.shown.empty());
}

// A disk to be written that refuses the lock is not written: the attempts are made and logged as
// ever, then the handle is closed and the user told why.
TEST_F(OpenForOperation, ADiskShowsItsMixedCasePathAndARefusedLockCostsTwentyOneWaits) {
    // The waits advance the platform's own clock, so the elapsed time is measured on it.
    const uint64_t before = platform->nowMilliseconds();
    const OperationOpen opened = openForOperation(*platform, messages, view, diskPath("1"),
                                                  diskPath("1"), OpenMode::modeWrite);
    EXPECT_EQ(opened.outcome, OpenOutcome::Refused);
    const uint64_t waited = platform->nowMilliseconds() - before;
    // The log shows the path as it was passed in, with its mixed case.
    EXPECT_EQ(view.lines[0], R"(Opened_Disk_Handle for Drive \\.\PhysicalDrive1 = Success ...)");
    EXPECT_EQ(view.lines[1], "Drive was succesfully locked for exclusive access = False");
    // Each of the 21 failed lock attempts is followed by a 250 ms wait: 21 × 250 = 5250 ms.
    EXPECT_GE(waited, 21u * 250u);
    EXPECT_LT(waited, 21u * 250u + 2000u);  // the machine's clock, not real waiting
    EXPECT_FALSE(opened.handle);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The message names both the device path and the image file behind it.
    EXPECT_EQ(messages.shown[0].text,
              R"(\\.\PhysicalDrive1 ()" + (dir / "disks/disk1.img").string() +
                  ") could not be locked for exclusive access. Nothing was written to "
                  "it.\r\nClose the programs that use it, then try again.");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
}

// Reading goes on whatever the lock and the users say; a terminal is cautioned, the log keeps
// its lines.
TEST_F(OpenForOperation, AReadingOpenGoesOnAndCautions) {
    // Disk 2 refuses the lock, but this open only reads, so it still succeeds. The caution goes to
    // the view's warnings, not to a message box, and it names the mounted volume d:.
    const OperationOpen opened =
        openForOperation(*platform, messages, view, diskPath("2"), "2", OpenMode::modeRead);
    EXPECT_EQ(opened.outcome, OpenOutcome::Opened);
    EXPECT_TRUE(opened.handle);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(view.lines.back(), "Drive was succesfully locked for exclusive access = False");
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_NE(view.warnings[0].find(
                  "could not be locked for exclusive access and is in use (d: is mounted on "
                  "/media/d): what is read from it may change meanwhile, so the image or copy "
                  "may be inconsistent."),
              std::string::npos)
        << view.warnings[0];
}

// The device a run resolved is the one it opens: another device behind the same path is refused.
TEST_F(OpenForOperation, TheResolvedDeviceOrNothingIsOpened) {
    // The identity taken from disk 0 opens while it still matches the device behind that path.
    std::optional<DeviceIdentity> disk = platform->identify(diskPath("0"));
    ASSERT_TRUE(disk);
    EXPECT_EQ(openForOperation(*platform, messages, view, *disk, "0", OpenMode::modeRead).outcome,
              OpenOutcome::Opened);
    // One more sector makes the identity differ from the real device. The same open then fails,
    // with its own message.
    disk->sectorCount += 1;
    ScriptedMessages shown;
    const OperationOpen refused =
        openForOperation(*platform, shown, view, *disk, "0", OpenMode::modeRead);
    EXPECT_EQ(refused.outcome, OpenOutcome::Failed);
    EXPECT_FALSE(refused.handle);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_NE(shown.shown[0].text.find("is no longer the device that was chosen"),
              std::string::npos)
        << shown.shown[0].text;
}

TEST_F(OpenForOperation, AFailedOpenShowsTheMessageAndLogsNothing) {
    // Volume d: whose open is denied, volume q: which does not exist, and disk 9 which does not
    // exist all fail. Each gives the same generic message, and none logs anything.
    for (const char* path : {R"(\\.\d:)", R"(\\.\q:)", R"(\\.\PhysicalDrive9)"}) {
        SCOPED_TRACE(path);
        ScriptedMessages shown;
        RecordingView log;
        const OperationOpen failed =
            openForOperation(*platform, shown, log, path, "x", OpenMode::modeWrite);
        EXPECT_EQ(failed.outcome, OpenOutcome::Failed);
        EXPECT_FALSE(failed.handle);
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].text,
                  "Error opening the drive.\r\nClose some applications and try again.");
        EXPECT_EQ(shown.shown[0].icon, MsgIcon::Error);
        EXPECT_TRUE(log.lines.empty());
    }
}

// Each open gives the caller a handle of its own, open until the caller lets it go.
TEST_F(OpenForOperation, EachOpenGivesTheCallerItsOwnHandle) {
    // Two opens of the same volume, made one after the other.
    const OperationOpen first =
        openForOperation(*platform, messages, view, volumePath("c:"), "c:", OpenMode::modeRead);
    const OperationOpen second =
        openForOperation(*platform, messages, view, volumePath("c:"), "c:", OpenMode::modeRead);
    ASSERT_EQ(first.outcome, OpenOutcome::Opened);
    ASSERT_EQ(second.outcome, OpenOutcome::Opened);
    // The handles are distinct, and the second open leaves the first one open.
    EXPECT_NE(first.handle.get(), second.handle.get());
    EXPECT_TRUE(first.handle->isOpen());
    EXPECT_TRUE(second.handle->isOpen());
}

TEST(LockVolume, StopsAtTheFirstSuccessAndWaitsAfterEveryFailure) {
    // A stub handle whose only working call is lock. Lock counts its calls and succeeds only on
    // call number succeedAt; since counting starts at 1, a succeedAt of 0 never matches.
    struct CountingHandle final : DeviceHandle {
        int attempts = 0;
        int succeedAt = 0;  // 0 = never
        std::size_t read(std::span<uint8_t>) override { return 0; }
        std::size_t write(std::span<const uint8_t>) override { return 0; }
        bool seek(uint64_t) override { return true; }
        bool flush() override { return true; }
        std::optional<uint64_t> size() override { return 0; }
        bool lock() override { return ++attempts == succeedAt; }
        std::optional<DiskGeometry> geometry() override { return std::nullopt; }
        std::optional<VolumeBitmap> volumeBitmap() override { return std::nullopt; }
        bool truncate(uint64_t) override { return false; }
        void close() override {}
        bool isOpen() const override { return true; }
        HandleKind kind() const override { return HandleKind::BlockDevice; }
    };
    TempDir dir;
    // An empty machine is enough, since only the platform clock is used here.
    MachineBuilder(dir.path()).write();
    auto platform = loadVirtualMachine(dir.path().string()).platform;
    ASSERT_TRUE(platform);
    const struct {
        int succeedAt, attempts;
        uint64_t waitedMs;
        bool locked;
    } cases[] = {{1, 1, 0, true}, {3, 3, 500, true}, {21, 21, 5000, true}, {0, 21, 5250, false}};
    for (const auto& c : cases) {
        CountingHandle handle;
        handle.succeedAt = c.succeedAt;
        RecordingView view;
        const uint64_t before = platform->nowMilliseconds();
        EXPECT_EQ(lockVolume(*platform, handle, view), c.locked);
        const uint64_t waited = platform->nowMilliseconds() - before;
        EXPECT_EQ(handle.attempts, c.attempts);
        EXPECT_GE(waited, c.waitedMs);
        // The upper bound allows slack in the clock while still catching an extra wait.
        EXPECT_LT(waited, c.waitedMs + 1000);
        // Only one log line is written, with the final result, however many attempts there were.
        EXPECT_EQ(view.lines,
                  (std::vector<std::string>{
                      std::string("Drive was succesfully locked for exclusive access = ") +
                      (c.locked ? "True" : "False")}));
    }
}

}  // namespace
}  // namespace sectorama
