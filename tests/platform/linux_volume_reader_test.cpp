// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux volume reader on real block devices (loop devices the test attaches to image files it
// made), with logical sectors of 512 and 4096 bytes: it reads the device's bytes at any offset and
// length, and leaves none of them in the page cache, where a failed page would take its readable
// neighbours with it; a device handle's volume bitmap is the one its image gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "fsanalysis/volume_fixtures.h"
#include "platform/common/unique_fd.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/linux_device_handle.h"
#include "support/loop_device.h"
#include "support/page_cache.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kDiskBytes = 1 << 20;

void writeFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The device's pages out of the cache, so that what a read leaves there can be counted.
void dropCache(int fd) {
    ASSERT_EQ(::ioctl(fd, BLKFLSBUF, 0), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
}

std::unique_ptr<test::LoopDevice> attach(const fs::path& image, uint32_t sectorBytes) {
    auto loop = std::make_unique<test::LoopDevice>(image, sectorBytes);
    if (loop->attached()) return loop;
    std::cout << "[ SKIPPED  ] no loop device with " << sectorBytes
              << "-byte sectors: " << loop->problem() << '\n';
    return nullptr;
}

TEST(LoopVolumeReader, ReadsAnyPieceAroundThePageCache) {
    if (const std::string missing = test::missingLoopSupport({"losetup"}); !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir temp;
    for (const uint32_t sectorBytes : {512u, 4096u}) {
        SCOPED_TRACE(std::to_string(sectorBytes) + "-byte sectors");
        const fs::path image = temp / ("disk" + std::to_string(sectorBytes) + ".img");
        const std::vector<uint8_t> bytes = test::noise(kDiskBytes, sectorBytes);
        writeFile(image, bytes);
        const auto loop = attach(image, sectorBytes);
        if (!loop) continue;
        UniqueFd fd(::open(loop->node().c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd.valid());
        dropCache(fd.get());
        const VolumeReader read = volumeReaderOver(fd.get());
        struct Piece {
            uint64_t offset;
            std::size_t bytes;
            std::size_t arrives;
        };
        const Piece pieces[] = {
            {0, 512, 512},      // a boot sector
            {100, 1000, 1000},  // inside sectors, across a boundary
            {4095, 2, 2},       // across a page
            {3584, 3 * 4096 + 5, 3 * 4096 + 5},
            {0, kDiskBytes, kDiskBytes},  // all of it at once
            {kDiskBytes - 10, 100, 10},   // past the end: short
            {kDiskBytes + 512, 512, 0},
        };
        for (const Piece& p : pieces) {
            std::vector<uint8_t> buf(p.bytes, 0xAA);
            ASSERT_EQ(read(p.offset, buf), p.arrives) << p.offset << "+" << p.bytes;
            EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + static_cast<long>(p.arrives),
                                   bytes.begin() + static_cast<long>(p.offset)))
                << p.offset << "+" << p.bytes;
        }
        EXPECT_EQ(test::cachedPages(loop->node(), 0, kDiskBytes), 0u);
        // The count sees a read that goes through the cache.
        std::vector<uint8_t> page(4096);
        ASSERT_EQ(::pread(fd.get(), page.data(), page.size(), 0), 4096);
        EXPECT_GT(test::cachedPages(loop->node(), 0, kDiskBytes), 0u);
    }
}

TEST(LoopVolumeReader, AHandlesVolumeBitmapIsTheOneItsImageGives) {
    if (const std::string missing = test::missingLoopSupport({"losetup"}); !missing.empty())
        GTEST_SKIP() << missing;
    if (const std::string missing = test::missingTool({"mkfs.vfat", "mcopy", "mdel"});
        !missing.empty())
        GTEST_SKIP() << missing;
    test::TempDir temp;
    const fs::path image = temp / "fat.img";
    ASSERT_EQ(test::makeFatVolume(image, 16, 16384, test::kFragmentedFill), "");
    const std::vector<uint8_t> bytes = test::loadFile(image);
    const auto expected = readVolumeBitmap(test::memoryReader(bytes), bytes.size());
    ASSERT_TRUE(expected);
    for (const uint32_t sectorBytes : {512u, 4096u}) {
        SCOPED_TRACE(std::to_string(sectorBytes) + "-byte sectors");
        const auto loop = attach(image, sectorBytes);
        if (!loop) continue;
        LinuxDeviceHandle::Setup setup;
        setup.fd.reset(::open(loop->node().c_str(), O_RDONLY | O_CLOEXEC));
        setup.node = loop->node();
        ASSERT_TRUE(setup.fd.valid());
        dropCache(setup.fd.get());
        LinuxDeviceHandle handle(std::move(setup));
        const auto bitmap = handle.volumeBitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->bytes, expected->bytes);
        EXPECT_FALSE(bitmap->unreadable.any());
        EXPECT_EQ(test::cachedPages(loop->node(), 0, bytes.size()), 0u);
    }
}

}  // namespace
}  // namespace sectorama
