// SPDX-License-Identifier: GPL-3.0-or-later
// The window's platform over the built worker on a virtual machine: the drive list, identities,
// a volume's first sector, its size, geometry and bitmap, a read larger than one call, all as
// the machine's own platform gives them; files stay the window's; a worker that went away takes
// its handles along and the next query starts another.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "device/device_paths.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/sector_pattern.h"
#include "support/small_volumes.h"
#include "support/temp_dir.h"
#include "worker/device_calls.h"
#include "worker/task_choice.h"
#include "worker/worker_platform.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::TempDir;

constexpr OpenRequest kRead{kGenericRead, kShareReadWrite, kOpenExisting, 0};
constexpr uint64_t kVolumeSectors = 4096;

class WorkerPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MachineBuilder m(dir.path());
        m.addDisk(1, 8192);
        m.addImageVolume('c', "volume.img", {{"label", "SYSTEM"}});
        m.write();
        // A FAT volume: its allocation gives a bitmap, its sectors a pattern.
        test::writePatternImage(dir / "volume.img", kVolumeSectors, kVolumeSectors);
        test::writeFatAllocation(dir / "volume.img", kVolumeSectors, 3000);
        std::filesystem::copy_file(dir / "volume.img", dir / "pattern");
        VirtualLoad loaded = loadVirtualMachine(dir.path().string());
        ASSERT_TRUE(loaded.platform) << loaded.error;
        local = std::move(loaded.platform);
        connection = std::make_shared<worker::WorkerConnection>(
            workerCommand(SECTORAMA_WORKER_PATH, dir.path().string()));
        remote = std::make_unique<WorkerPlatform>(*local, connection);
    }

    TempDir dir;
    std::unique_ptr<Platform> local;
    std::shared_ptr<worker::WorkerConnection> connection;
    std::unique_ptr<WorkerPlatform> remote;
};

std::vector<uint8_t> readFrom(DeviceHandle& handle, uint64_t offset, size_t count) {
    std::vector<uint8_t> bytes(count);
    if (!handle.seek(offset)) return {};
    bytes.resize(handle.read(bytes));
    return bytes;
}

TEST_F(WorkerPlatformTest, TheWorkerAnswersAsTheMachineItself) {
    const std::vector<DriveEntry> drives = remote->drives();
    ASSERT_FALSE(drives.empty());
    ASSERT_EQ(drives.size(), local->drives().size());
    for (size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].drive, local->drives()[i].drive);
        EXPECT_EQ(drives[i].entry, local->drives()[i].entry);
    }
    EXPECT_GT(connection->pid(), 0);
    EXPECT_EQ(remote->volumeFsName("c:"), local->volumeFsName("c:"));
    EXPECT_EQ(remote->totalClusters("c:"), local->totalClusters("c:"));

    const std::optional<DeviceIdentity> identity = remote->identify(volumePath("c:"));
    ASSERT_TRUE(identity);
    EXPECT_TRUE(identity->sameDevice(*local->identify(volumePath("c:"))));
    EXPECT_FALSE(remote->identify(volumePath("q:")));

    OpenResult theirs = remote->openIdentified(*identity, kRead);
    OpenResult ours = local->openIdentified(*identity, kRead);
    ASSERT_TRUE(theirs.ok()) << theirs.problem;
    ASSERT_TRUE(ours.ok());
    EXPECT_EQ(theirs.handle->kind(), HandleKind::BlockDevice);
    EXPECT_EQ(readFrom(*theirs.handle, 0, 512), readFrom(*ours.handle, 0, 512));
    EXPECT_EQ(theirs.handle->size(), ours.handle->size());
    EXPECT_EQ(theirs.handle->logicalSectorBytes(), ours.handle->logicalSectorBytes());
    const std::optional<DiskGeometry> g = theirs.handle->geometry();
    const std::optional<DiskGeometry> h = ours.handle->geometry();
    ASSERT_EQ(g.has_value(), h.has_value());
    if (g) {
        EXPECT_EQ(g->cylinders, h->cylinders);
        EXPECT_EQ(g->bytesPerSector, h->bytesPerSector);
        EXPECT_EQ(g->sectorsPerTrack, h->sectorsPerTrack);
    }
    // More than one call carries: the pieces join up where the sectors are.
    const size_t big = worker::kMaxTransferBytes * 2 + 4096;
    const std::vector<uint8_t> far = readFrom(*theirs.handle, 512 * 7, big);
    EXPECT_EQ(far.size(), big);
    EXPECT_TRUE(far == readFrom(*ours.handle, 512 * 7, big));
    // Past the end: short, as the device itself.
    const uint64_t end = kVolumeSectors * 512;
    EXPECT_EQ(readFrom(*theirs.handle, end - 512, 4096), readFrom(*ours.handle, end - 512, 4096));

    const std::optional<VolumeBitmap> b = theirs.handle->volumeBitmap();
    const std::optional<VolumeBitmap> c = ours.handle->volumeBitmap();
    ASSERT_TRUE(b && c);
    EXPECT_GT(b->bytes.size(), 0u);
    EXPECT_EQ(b->bitmapSize, c->bitmapSize);
    EXPECT_EQ(b->bytes, c->bytes);
    EXPECT_EQ(b->unreadable, c->unreadable);
    theirs.handle->close();
    EXPECT_FALSE(theirs.handle->isOpen());
    std::vector<uint8_t> sector(512);
    EXPECT_EQ(theirs.handle->read(sector), 0u);
}

TEST_F(WorkerPlatformTest, FilesStayTheWindowsAndDisksOpenThroughTheWorker) {
    const std::string file = (dir / "pattern").string();
    OpenResult opened = remote->open(file, kRead);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.handle->kind(), HandleKind::RegularFile);
    // Opening a file asked nothing of the worker.
    EXPECT_EQ(connection->pid(), -1);
    OpenResult disk = remote->open(diskPath("1"), kRead);
    ASSERT_TRUE(disk.ok()) << disk.problem;
    EXPECT_GT(connection->pid(), 0);
    EXPECT_EQ(disk.handle->size(), std::optional<uint64_t>(8192 * 512));
    EXPECT_FALSE(remote->open(diskPath("7"), kRead).ok());
}

TEST_F(WorkerPlatformTest, AWorkerThatWentAwayTakesItsHandlesAndTheNextQueryStartsAnother) {
    OpenResult opened = remote->open(volumePath("c:"), kRead);
    ASSERT_TRUE(opened.ok());
    const pid_t first = connection->pid();
    ASSERT_GT(first, 0);
    ::kill(first, SIGKILL);
    EXPECT_EQ(readFrom(*opened.handle, 0, 512).size(), 0u);
    EXPECT_FALSE(opened.handle->size());
    // The handle's number means nothing to the next worker, which the drive list starts.
    EXPECT_FALSE(remote->drives().empty());
    EXPECT_GT(connection->pid(), 0);
    EXPECT_NE(connection->pid(), first);
    EXPECT_FALSE(opened.handle->size());
    EXPECT_TRUE(remote->open(volumePath("c:"), kRead).ok());
}

TEST(WorkerConnectionTest, AWorkerThatNeverAnsweredIsNotStartedAgainByQueries) {
    // A worker whose start was refused (as a cancelled password prompt ends pkexec).
    auto connection =
        std::make_shared<worker::WorkerConnection>(worker::WorkerCommand{{"/bin/true"}, {}});
    TempDir dir;
    test::MachineBuilder(dir.path()).write();
    VirtualLoad loaded = loadVirtualMachine(dir.path().string());
    ASSERT_TRUE(loaded.platform);
    WorkerPlatform remote(*loaded.platform, connection);
    EXPECT_TRUE(remote.drives().empty());
    EXPECT_EQ(connection->generation(), 1u);
    EXPECT_FALSE(remote.identify(volumePath("c:")));
    EXPECT_FALSE(remote.open(volumePath("c:"), kRead).ok());
    EXPECT_EQ(connection->generation(), 1u);
    // A run starts one again.
    connection->client();
    EXPECT_EQ(connection->generation(), 2u);
}

}  // namespace
}  // namespace sectorama
