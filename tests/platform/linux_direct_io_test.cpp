// SPDX-License-Identifier: GPL-3.0-or-later
// Reads from and writes to real block devices go around the page cache where the device takes
// that, and through it where it does not. The devices are loop devices the test attaches to image
// files it made: with 512- or 4096-byte logical sectors they take direct writes of whole sectors;
// with 8 or 64 KiB sectors they refuse (EINVAL) a direct write that is 4096-aligned but not whole
// sectors of theirs. A write that went direct is in the image file at once; a buffered one only
// after a flush. The test keeps a descriptor of its own open on each device, so that closing the
// program's handle is never the device's last close (which would write the page cache out and hide
// a missing flush).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>

#include "device/device_paths.h"
#include "platform/common/unique_fd.h"
#include "platform/linux/linux_platform.h"
#include "support/loop_device.h"
#include "support/page_cache.h"
#include "support/scripted_views.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"
#include "transfer/aligned_buffer.h"
#include "transfer/transfer_configs.h"
#include "transfer/transfer_engine.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

using test::cachedPages;
using test::LoopDevice;
using test::noise;

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kDiskBytes = 2048 * kKiB;

// What the image file behind a loop device holds: what the device has been given, not what
// still waits in the device's page cache.
std::vector<uint8_t> fileBytes(const fs::path& file, uint64_t offset, uint64_t count) {
    std::vector<uint8_t> bytes(count);
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const ssize_t n = ::pread(fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return bytes;
}

// How many descriptors of this process refer to the device.
std::size_t descriptorsOn(const std::string& node) {
    std::size_t count = 0;
    std::error_code ec;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        if (fs::read_symlink(fd.path(), ec) == node) ++count;
    }
    return count;
}

// The errno of a direct write of `bytes` zero bytes at `offset`, 0 when it is taken.
int directWriteError(const std::string& node, uint64_t offset, uint64_t bytes) {
    UniqueFd fd(::open(node.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC));
    if (!fd.valid()) return errno;
    AlignedBuffer zeros(bytes);
    std::fill(zeros.bytes().begin(), zeros.bytes().end(), uint8_t{0});
    const ssize_t n = ::pwrite(fd.get(), zeros.bytes().data(), bytes, static_cast<off_t>(offset));
    return n == static_cast<ssize_t>(bytes) ? 0 : (n < 0 ? errno : EIO);
}

class LoopDirectIo : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = test::missingLoopSupport({"losetup"}); !missing.empty())
            GTEST_SKIP() << missing;
        LinuxPlatformOptions options;
        options.settingsFile = (temp_ / "registry.ini").string();
        platform_ = makeLinuxPlatform(options);
    }

    struct Disk {
        fs::path image;
        std::unique_ptr<LoopDevice> loop;
        UniqueFd held;  // the test's own descriptor, open while the disk exists
    };

    // A zeroed disk of kDiskBytes with logical sectors of `sectorBytes`; nullptr when this kernel
    // takes no such sector size (the reason is printed).
    Disk* disk(const std::string& name, uint32_t sectorBytes) {
        auto made = std::make_unique<Disk>();
        made->image = test::sparseImage(temp_ / (name + ".img"), kDiskBytes);
        made->loop = std::make_unique<LoopDevice>(made->image, sectorBytes);
        if (!made->loop->attached()) {
            std::cout << "[ SKIPPED  ] no loop device with " << sectorBytes
                      << "-byte sectors: " << made->loop->problem() << '\n';
            return nullptr;
        }
        made->held.reset(::open(made->loop->node().c_str(), O_RDONLY | O_CLOEXEC));
        disks_.push_back(std::move(made));
        return disks_.back().get();
    }

    HandlePtr openForWriting(const Disk& d) { return open(d, kGenericRead | kGenericWrite); }

    HandlePtr open(const Disk& d, uint32_t access) {
        OpenResult opened = platform_->open(diskPath(std::to_string(d.loop->diskNumber())),
                                            {access, kShareReadWrite, kOpenExisting, 0});
        EXPECT_TRUE(opened.ok()) << opened.problem;
        return std::move(opened.handle);
    }

    test::TempDir temp_;
    std::vector<std::unique_ptr<Disk>> disks_;  // after temp_: detached before the images go
    std::unique_ptr<Platform> platform_;
};

// On a disk of 4096-byte sectors: a write of whole sectors from an aligned buffer is in the image
// at once, before any flush, and bypasses the cache. A piece the device would refuse directly (a
// position or length that is no whole sector, a buffer at an odd address) goes through the cache,
// lands where it belongs after the flush, and does not cost the writes after it their direct path.
TEST_F(LoopDirectIo, WholeSectorsGoDirectAndOtherPiecesBufferedWithoutLosingIt) {
    Disk* d = disk("disk", 4096);
    ASSERT_NE(d, nullptr);
    HandlePtr handle = openForWriting(*d);
    ASSERT_NE(handle, nullptr);
    struct Row {
        const char* what;
        uint64_t offset;
        uint64_t bytes;
        std::size_t bufferShift;  // bytes past a 4096-byte boundary
        bool direct;
    };
    const Row rows[] = {
        {"whole sectors", 0, 64 * kKiB, 0, true},
        {"a position inside a sector", 64 * kKiB + 512, 4 * kKiB, 0, false},
        {"a remainder of three 512-byte sectors", 128 * kKiB, 1536, 0, false},
        {"a buffer at an odd address", 192 * kKiB, 8 * kKiB, 100, false},
        {"whole sectors after those", 256 * kKiB, 32 * kKiB, 0, true},
    };
    std::vector<uint8_t> expected(kDiskBytes, 0);
    uint32_t seed = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<uint8_t> data = noise(row.bytes, seed++);
        std::copy(data.begin(), data.end(), expected.begin() + static_cast<long>(row.offset));
        AlignedBuffer buffer(row.bytes + 4 * kKiB);
        const std::span<uint8_t> piece = buffer.bytes().subspan(row.bufferShift, row.bytes);
        std::copy(data.begin(), data.end(), piece.begin());

        ASSERT_TRUE(handle->seek(row.offset));
        ASSERT_EQ(handle->write(piece), row.bytes);
        const uint64_t page = row.offset / (4 * kKiB) * (4 * kKiB);
        const std::size_t cached =
            cachedPages(d->loop->node(), page, row.offset + row.bytes - page);
        if (row.direct) {
            EXPECT_EQ(fileBytes(d->image, row.offset, row.bytes), data) << "there before a flush";
            EXPECT_EQ(cached, 0u);
        } else {
            EXPECT_GT(cached, 0u) << "written through the cache";
        }
    }
    EXPECT_TRUE(handle->flush());
    EXPECT_TRUE(fileBytes(d->image, 0, kDiskBytes) == expected) << "every piece in its place";
}

// A run onto a device that refuses direct writes, from its first write or only at the remainder,
// writes every byte through the cache instead, flushes it, and reports no error; on a device that
// takes them every block goes direct and only the remainder of a few sectors is buffered.
TEST_F(LoopDirectIo, ARunOntoADeviceThatRefusesDirectWritesWritesEveryByte) {
    struct Row {
        uint32_t sectorBytes;
        int64_t blocks;
        int64_t restSectors;
        bool refusesRest;   // the remainder is 4096-aligned but no whole sector of the device
        bool refusesBlock;  // so is a single block
    };
    const Row rows[] = {
        {512, 35, 3, false, false},
        {8192, 35, 24, true, false},
        {65536, 1, 24, true, true},
    };
    const fs::path sourceFile = temp_ / "source.img";
    const std::vector<uint8_t> source = noise(kDiskBytes, 9);
    std::ofstream(sourceFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(source.data()),
               static_cast<std::streamsize>(source.size()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sectorBytes);
        Disk* d = disk("target" + std::to_string(row.sectorBytes), row.sectorBytes);
        if (d == nullptr) continue;
        const TransferPlan plan = planTransfer(row.blocks * kBlockSectors + row.restSectors);
        const auto blockBytes = static_cast<uint64_t>(row.blocks * kTransferBlockBytes);
        const auto runBytes = blockBytes + static_cast<uint64_t>(plan.restBytes());
        EXPECT_EQ(directWriteError(d->loop->node(), blockBytes,
                                   static_cast<uint64_t>(plan.restBytes())) == EINVAL,
                  row.refusesRest);
        EXPECT_EQ(directWriteError(d->loop->node(), 0, kTransferBlockBytes) == EINVAL,
                  row.refusesBlock);

        OpenResult input = platform_->open(sourceFile.string(), {kGenericRead});
        ASSERT_TRUE(input.ok());
        HandlePtr target = openForWriting(*d);
        ASSERT_NE(target, nullptr);
        test::ScriptedMessages messages;
        test::RecordingView view;
        const TransferResult result =
            runTransfer(diskCopyConfig(), plan, *input.handle, *target, view, messages);
        reportTransferErrors(result, true, messages);
        EXPECT_TRUE(result.clean());
        EXPECT_EQ(descriptorsOn(d->loop->node()), 1u) << "only the test's own is left open";
        EXPECT_TRUE(messages.shown.empty());

        EXPECT_TRUE(
            fileBytes(d->image, 0, runBytes) ==
            std::vector<uint8_t>(source.begin(), source.begin() + static_cast<long>(runBytes)))
            << "every byte written and flushed";
        EXPECT_TRUE(fileBytes(d->image, runBytes, kDiskBytes - runBytes) ==
                    std::vector<uint8_t>(kDiskBytes - runBytes, 0))
            << "nothing past the run";
        if (!row.refusesBlock) {
            EXPECT_EQ(cachedPages(d->loop->node(), 0, blockBytes), 0u) << "the blocks went direct";
        }
    }
}

// Reads of whole logical sectors (512 bytes here, not a page) from an aligned buffer come from the
// device itself and leave nothing in its page cache; any other piece, and every read from a device
// that refuses direct reads of a block (64 KiB sectors), comes through the cache. Either way each
// read gives the device's bytes.
TEST_F(LoopDirectIo, ReadsGoDirectWhereTheDeviceTakesThemAndThroughTheCacheElsewhere) {
    struct Read {
        uint64_t offset;
        uint64_t bytes;
        std::size_t bufferShift;  // bytes past a 4096-byte boundary
        bool direct;              // on a device that takes direct reads of whole sectors
    };
    const Read reads[] = {
        {0, 1024 * kKiB, 0, true},          // a read ahead
        {1024 * kKiB, 32 * kKiB, 0, true},  // a block
        {1088 * kKiB, 1536, 0, true},       // a remainder of three sectors
        {1152 * kKiB, 8 * kKiB, 100, false},
        {1280 * kKiB, 32 * kKiB, 0, true},  // a block after those
    };
    const std::vector<uint8_t> content = noise(kDiskBytes, 5);
    for (const uint32_t sectorBytes : {512u, 65536u}) {
        SCOPED_TRACE(sectorBytes);
        Disk* d = disk("read" + std::to_string(sectorBytes), sectorBytes);
        if (d == nullptr) continue;
        {
            std::ofstream image(d->image, std::ios::binary | std::ios::in);
            image.write(reinterpret_cast<const char*>(content.data()),
                        static_cast<std::streamsize>(content.size()));
        }
        HandlePtr handle = open(*d, kGenericRead);
        ASSERT_NE(handle, nullptr);
        for (const Read& r : reads) {
            SCOPED_TRACE(r.offset);
            AlignedBuffer buffer(r.bytes + 4 * kKiB);
            const std::span<uint8_t> piece = buffer.bytes().subspan(r.bufferShift, r.bytes);
            ASSERT_TRUE(handle->seek(r.offset));
            ASSERT_EQ(handle->read(piece), r.bytes);
            EXPECT_TRUE(std::equal(piece.begin(), piece.end(),
                                   content.begin() + static_cast<long>(r.offset)));
            const uint64_t page = r.offset / (4 * kKiB) * (4 * kKiB);
            const std::size_t cached =
                cachedPages(d->loop->node(), page, r.offset + r.bytes - page);
            if (sectorBytes == 512 && r.direct) {
                EXPECT_EQ(cached, 0u) << "read from the device itself";
            } else if (r.offset != 0) {
                EXPECT_GT(cached, 0u) << "read through the cache";
            }
        }
        handle->close();
        EXPECT_EQ(descriptorsOn(d->loop->node()), 1u) << "only the test's own is left open";
    }
}

}  // namespace
}  // namespace sectorama
