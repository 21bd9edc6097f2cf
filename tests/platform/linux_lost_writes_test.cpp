// SPDX-License-Identifier: GPL-3.0-or-later
// A write the kernel took into its cache and then could not store is still counted. The image
// file lies on an ext4 volume whose loop device stores into a file on a tmpfs of a few MiB: the
// writes into the cache all succeed, the writeback behind them fails once the tmpfs is full.
// Buffered writes start their writeback at once; the flushes must still report what it lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "device/open_modes.h"
#include "platform/common/posix_io.h"
#include "platform/linux/linux_platform.h"
#include "rescue/map_recorder.h"
#include "support/failing_disk.h"
#include "support/loop_device.h"
#include "support/run_tool.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"
#include "transfer/transfer_configs.h"
#include "transfer/transfer_engine.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// A kernel file system mounted for the test, unmounted (lazily, if it is busy) at the end.
class KernelMount {
  public:
    KernelMount(const std::string& type, const std::string& options, const std::string& source,
                fs::path dir)
        : dir_(std::move(dir)) {
        fs::create_directories(dir_);
        std::vector<std::string> argv{"mount", "-t", type};
        if (!options.empty()) argv.insert(argv.end(), {"-o", options});
        argv.insert(argv.end(), {source, dir_.string()});
        const test::ToolResult mounted = test::runTool(argv);
        if (mounted.exitCode == 0) {
            mounted_ = true;
        } else {
            problem_ = "cannot mount " + type + ": " + mounted.output;
        }
    }
    ~KernelMount() {
        if (mounted_ && test::runTool({"umount", dir_.string()}).exitCode != 0)
            test::runTool({"umount", "-l", dir_.string()});
    }
    KernelMount(const KernelMount&) = delete;
    KernelMount& operator=(const KernelMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& problem() const { return problem_; }

  private:
    fs::path dir_;
    bool mounted_ = false;
    std::string problem_;
};

constexpr uint64_t kBackingBytes = 4 << 20;

// An ext4 volume of 64 MiB whose loop device stores into a file on a tmpfs of kBackingBytes; torn
// down in the reverse order.
struct TinyBackedVolume {
    explicit TinyBackedVolume(const fs::path& dir) {
        backing = std::make_unique<KernelMount>("tmpfs", "size=" + std::to_string(kBackingBytes),
                                                "tmpfs", dir / "backing");
        if (!backing->mounted()) {
            problem = backing->problem();
            return;
        }
        loop = std::make_unique<test::LoopDevice>(
            test::sparseImage(dir / "backing" / "disk.img", 64 << 20));
        if (!loop->attached()) {
            problem = loop->problem();
            return;
        }
        const test::ToolResult made =
            test::runTool({"mkfs.ext4", "-q", "-F", "-O", "^has_journal", loop->node()});
        if (made.exitCode != 0) {
            problem = "mkfs.ext4: " + made.output;
            return;
        }
        volume = std::make_unique<KernelMount>("ext4", "", loop->node(), dir / "volume");
        if (!volume->mounted()) problem = volume->problem();
    }
    ~TinyBackedVolume() {
        volume.reset();
        loop.reset();
        backing.reset();
    }

    std::unique_ptr<KernelMount> backing;
    std::unique_ptr<test::LoopDevice> loop;
    std::unique_ptr<KernelMount> volume;
    std::string problem;  // empty when it was made
};

TEST(LostWrites, WritebackThatFailsBehindTheCacheIsCountedAtTheFlushes) {
    if (const std::string missing =
            test::missingLoopSupport({"losetup", "mkfs.ext4", "mount", "umount"});
        !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir temp;
    constexpr uint64_t kMiB = 1 << 20;
    constexpr uint64_t kImageBytes = 32 * kMiB;
    const fs::path sourceFile = temp / "source.img";
    {
        std::ofstream source(sourceFile, std::ios::binary);
        std::vector<char> piece(kMiB);
        for (uint64_t i = 0; i < kImageBytes / kMiB; ++i) {
            for (std::size_t b = 0; b < piece.size(); b += 4096)
                piece[b] = static_cast<char>(i + b / 4096 + 1);  // no page left empty
            source.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
    }
    LinuxPlatformOptions options;
    options.settingsFile = (temp / "registry.ini").string();
    const std::unique_ptr<Platform> platform = makeLinuxPlatform(options);

    for (const int64_t interval : {int64_t{0}, int64_t{32}}) {  // only the closing flush; every MiB
        SCOPED_TRACE(interval);
        const fs::path dir = temp / ("run" + std::to_string(interval));
        TinyBackedVolume tiny(dir);
        if (!tiny.problem.empty()) GTEST_SKIP() << tiny.problem;
        OpenResult source = openDevice(*platform, sourceFile.string(), OpenMode::modeRead);
        OpenResult image =
            openDevice(*platform, (dir / "volume" / "c.RAWC").string(), OpenMode::modeImageCreate);
        ASSERT_TRUE(source.ok() && image.ok());
        TransferConfig config = imageCreationConfig({});
        config.flushIntervalBlocks = interval;
        MapRecorder map(kImageBytes);
        config.map = &map;
        test::RecordingView view;
        test::ScriptedMessages messages;
        const TransferResult result =
            runTransfer(config, planTransfer(static_cast<int64_t>(kImageBytes / 512)),
                        *source.handle, *image.handle, view, messages);
        EXPECT_FALSE(result.clean());

        // The device holds at most the few MiB its tmpfs has room for (a little more where the
        // file system writes over what it had written itself): everything else must be counted,
        // and not be in the map as read.
        const uint64_t atMostStored = 2 * kBackingBytes;
        EXPECT_GE(result.blocksNotWritten,
                  static_cast<int64_t>((kImageBytes - atMostStored) / kTransferBlockBytes));
        uint64_t readAndWritten = 0;
        for (const MapArea& area : map.map().areas) {
            if (area.status == AreaStatus::Finished) readAndWritten += area.sizeBytes;
        }
        EXPECT_LE(readAndWritten, atMostStored);
    }
}

// Only a descriptor that keeps no data (a pipe, a socket, /dev/null: EINVAL) has nothing to lose;
// EROFS is what ext4 answers once it has aborted after an I/O error.
TEST(LostWrites, EveryFsyncErrorButEinvalLosesWrites) {
    for (const int error : {EROFS, EIO, ENOSPC, EDQUOT, EBADF}) {
        SCOPED_TRACE(error);
        EXPECT_TRUE(fsyncErrorLosesWrites(error));
    }
    EXPECT_FALSE(fsyncErrorLosesWrites(EINVAL));
}

// An image file whose every fsync fails with EROFS: each block the run wrote is counted as not
// written and stays out of the map as read.
TEST(LostWrites, AnFsyncThatFailsWithErofsCountsTheWritesAsLost) {
    if (const std::string missing = test::missingFailingDiskSupport(); !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir temp;
    constexpr uint64_t kImageBytes = 1 << 20;
    const fs::path sourceFile = temp / "source.img";
    const fs::path served = temp / "served.img";
    {
        std::ofstream source(sourceFile, std::ios::binary);
        const std::vector<char> bytes(kImageBytes, 0x5a);
        source.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(served, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    test::FailingDiskOptions failing;
    failing.fsyncErofs = true;
    test::FailingDisk disk(served, failing);
    if (!disk.problem().empty()) GTEST_SKIP() << disk.problem();
    LinuxPlatformOptions options;
    options.settingsFile = (temp / "registry.ini").string();
    const std::unique_ptr<Platform> platform = makeLinuxPlatform(options);
    OpenResult source = openDevice(*platform, sourceFile.string(), OpenMode::modeRead);
    OpenResult image = openDevice(*platform, disk.file().string(), OpenMode::modeImageOpen);
    ASSERT_TRUE(source.ok() && image.ok());
    TransferConfig config = imageCreationConfig({});
    config.flushIntervalBlocks = 0;
    MapRecorder map(kImageBytes);
    config.map = &map;
    test::RecordingView view;
    test::ScriptedMessages messages;
    const TransferResult result =
        runTransfer(config, planTransfer(static_cast<int64_t>(kImageBytes / 512)), *source.handle,
                    *image.handle, view, messages);
    closeField(image.handle);
    EXPECT_FALSE(result.clean());
    EXPECT_EQ(result.blocksNotWritten, static_cast<int64_t>(kImageBytes / kTransferBlockBytes));
    for (const MapArea& area : map.map().areas)
        EXPECT_NE(area.status, AreaStatus::Finished) << area.positionBytes;
}

}  // namespace
}  // namespace sectorama
