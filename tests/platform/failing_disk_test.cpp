// SPDX-License-Identifier: GPL-3.0-or-later
// The failing-disk fixture the rescue tests stand on: a loop device over the faildisk daemon's file
// fails exactly the reads that touch its bad bytes, with EIO, after the delay; every request the
// kernel passed on is in the log with its offset and size; a write heals a bad sector only when
// asked to. What the page cache does next to a bad sector is pinned down here too, since the
// rescue engine must not mistake a neighbour's loss for its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/common/unique_fd.h"
#include "support/failing_disk.h"
#include "support/fuse_mount.h"
#include "support/run_tool.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"
#include "transfer/aligned_buffer.h"

namespace sectorama {

namespace test {
void PrintTo(const DiskRequest& r, std::ostream* out) {
    *out << (r.write ? "write " : "read ") << r.offset << " " << r.size
         << (r.ok ? " ok" : " failed");
}
}  // namespace test

namespace {

namespace fs = std::filesystem;

using test::ByteRange;
using test::DiskRequest;
using test::FailingDisk;
using test::FailingDiskOptions;
using test::sectorRange;

constexpr uint64_t kImageSectors = 8192;  // 4 MiB of 512-byte pattern sectors
constexpr uint64_t kMiB = 1 << 20;

struct ReadResult {
    int error = 0;  // errno, 0 when every byte came
    std::vector<uint8_t> bytes;
};

ReadResult readAt(const std::string& node, uint64_t offset, uint64_t count, bool direct) {
    UniqueFd fd(::open(node.c_str(), O_RDONLY | O_CLOEXEC | (direct ? O_DIRECT : 0)));
    if (!fd.valid()) return {errno, {}};
    AlignedBuffer buffer(count);
    const ssize_t n = ::pread(fd.get(), buffer.bytes().data(), count, static_cast<off_t>(offset));
    if (n != static_cast<ssize_t>(count)) return {n < 0 ? errno : EIO, {}};
    return {0, {buffer.bytes().begin(), buffer.bytes().end()}};
}

int directWrite(const std::string& node, uint64_t offset, const std::vector<uint8_t>& bytes) {
    UniqueFd fd(::open(node.c_str(), O_WRONLY | O_CLOEXEC | O_DIRECT));
    if (!fd.valid()) return errno;
    AlignedBuffer buffer(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.bytes().begin());
    const ssize_t n =
        ::pwrite(fd.get(), buffer.bytes().data(), bytes.size(), static_cast<off_t>(offset));
    return n == static_cast<ssize_t>(bytes.size()) ? 0 : (n < 0 ? errno : EIO);
}

std::vector<uint8_t> patternBytes(uint64_t offset, uint64_t count) {
    return test::patternSectors(offset / 512, count / 512);
}

bool overlapsAny(const std::vector<ByteRange>& ranges, uint64_t begin, uint64_t end) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const ByteRange& r) { return r.begin < end && begin < r.end; });
}

class FailingDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = test::missingFailingDiskSupport(); !missing.empty())
            GTEST_SKIP() << missing;
        image_ = temp_ / "disk.img";
        test::writePatternImage(image_, kImageSectors, kImageSectors);
    }

    // The disk over the pattern image, its log emptied; nullptr (a failure) when it did not come.
    std::unique_ptr<FailingDisk> start(const FailingDiskOptions& options) {
        auto disk = std::make_unique<FailingDisk>(image_, options);
        if (!disk->problem().empty()) {
            ADD_FAILURE() << disk->problem();
            return nullptr;
        }
        disk->clearLog();
        return disk;
    }

    test::TempDir temp_;
    fs::path image_;
};

// A daemon that cannot serve (its image is missing) gives no device and says why, at once.
TEST_F(FailingDiskTest, ADaemonThatCannotStartIsAProblemNotAHang) {
    FailingDisk disk(temp_ / "missing.img", {});
    EXPECT_TRUE(disk.node().empty());
    EXPECT_NE(disk.problem().find("missing.img"), std::string::npos) << disk.problem();
    EXPECT_FALSE(test::listedInMountTable(disk.file().parent_path()));
}

// Direct reads of one logical sector each, across a 512-byte bad sector and a bad range of two
// whole logical sectors: the good ones bring the image's bytes, the bad ones EIO, and the log
// holds exactly these reads, one request each with the sector's offset and size. On a disk of
// 4096-byte sectors the one bad 512-byte piece takes its whole sector down. The daemon then ends
// cleanly on the unmount and nothing is left mounted.
TEST_F(FailingDiskTest, DirectSectorReadsFailExactlyOnTheBadSectors) {
    for (const uint32_t sectorSize : {512u, 4096u}) {
        SCOPED_TRACE(sectorSize);
        FailingDiskOptions options;
        options.sectorSize = sectorSize;
        options.bad = {sectorRange(801, 1), sectorRange(300, 2, sectorSize)};
        const auto disk = start(options);
        ASSERT_NE(disk, nullptr);

        std::vector<DiskRequest> expected;
        for (const ByteRange& around : {sectorRange(792, 24), sectorRange(298, 5, sectorSize)}) {
            const uint64_t first = around.begin / sectorSize * sectorSize;
            for (uint64_t at = first; at < around.end; at += sectorSize) {
                const bool bad = overlapsAny(options.bad, at, at + sectorSize);
                const ReadResult r = readAt(disk->node(), at, sectorSize, true);
                EXPECT_EQ(r.error, bad ? EIO : 0) << "at byte " << at;
                if (!bad) {
                    EXPECT_EQ(r.bytes, patternBytes(at, sectorSize)) << "at byte " << at;
                }
                expected.push_back({false, at, sectorSize, !bad});
            }
        }
        EXPECT_EQ(disk->requests(), expected);

        const fs::path mountDir = disk->file().parent_path();
        EXPECT_EQ(disk->stop(), 0);
        EXPECT_FALSE(test::listedInMountTable(mountDir));
    }
}

// A 1 MiB direct read over one bad sector fails whole. The loop device hands the daemon one or
// two requests for it (where it splits depends on how the buffer lies in memory), never a retry:
// the log covers the MiB exactly once, one failed request for the bad sector. The daemon serves
// one request at a time, so the read takes at least the delays of all of them.
TEST_F(FailingDiskTest, BigDirectReadOverABadSectorFailsOnceAfterTheDelay) {
    FailingDiskOptions options;
    options.bad = {sectorRange(2 * kMiB / 512 + 1, 1)};
    options.failDelayMs = 60;
    options.goodDelayMs = 20;
    const auto disk = start(options);
    ASSERT_NE(disk, nullptr);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(readAt(disk->node(), 2 * kMiB, kMiB, true).error, EIO);
    const auto elapsed = std::chrono::steady_clock::now() - started;

    std::vector<DiskRequest> requests = disk->requests();
    std::sort(requests.begin(), requests.end(),
              [](const DiskRequest& a, const DiskRequest& b) { return a.offset < b.offset; });
    uint64_t next = 2 * kMiB;
    for (const DiskRequest& r : requests) {
        EXPECT_EQ(r.offset, next);
        EXPECT_EQ(r.ok, !overlapsAny(options.bad, r.offset, r.offset + r.size));
        next = r.offset + r.size;
    }
    EXPECT_EQ(next, 3 * kMiB);
    EXPECT_EQ(disk->failedReads(), 1u);
    EXPECT_EQ(disk->readsTouching(options.bad[0].begin, options.bad[0].end), 1u);
    const auto good = static_cast<uint32_t>(requests.size()) - 1;
    EXPECT_GE(elapsed, std::chrono::milliseconds(options.failDelayMs + good * options.goodDelayMs));
}

// Writes go into the image either way. Without healing a written bad sector still fails; with it,
// the written sector reads back what was written, while the bad sector beside it that the write
// did not cover stays bad.
TEST_F(FailingDiskTest, AWriteHealsAWholeBadSectorOnlyWhenAsked) {
    for (const bool heal : {false, true}) {
        SCOPED_TRACE(heal ? "healing" : "not healing");
        FailingDiskOptions options;
        options.bad = {sectorRange(100, 2)};
        options.healOnWrite = heal;
        const auto disk = start(options);
        ASSERT_NE(disk, nullptr);
        const std::vector<uint8_t> data = test::noise(512, heal ? 7 : 8);

        ASSERT_EQ(directWrite(disk->node(), 100 * 512, data), 0);
        const ReadResult written = readAt(disk->node(), 100 * 512, 512, true);
        EXPECT_EQ(written.error, heal ? 0 : EIO);
        if (heal) {
            EXPECT_EQ(written.bytes, data);
        }
        EXPECT_EQ(readAt(disk->node(), 101 * 512, 512, true).error, EIO);
        EXPECT_EQ(disk->stop(), 0);

        std::vector<uint8_t> stored(512);
        UniqueFd image(::open(image_.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::pread(image.get(), stored.data(), stored.size(), 100 * 512), 512);
        EXPECT_EQ(stored, data);
    }
}

// Buffered reads go through the device's page cache in 4096-byte pages, even on a disk of
// 512-byte sectors. Seen here: a read of a good sector in the same page as a bad one fails with
// EIO, since the kernel asks the daemon only for the whole page (once for its readahead, once
// more on its own retry of the one page); a failed page is not kept, so every later read asks
// again. A read of the page before, whose readahead (on a second sequential read) ran into the bad
// page as one 16 KiB request, still succeeds: the readahead failed, and the kernel then read the
// wanted page alone. The page after is not touched by the loss.
TEST_F(FailingDiskTest, ABufferedReadLosesTheGoodSectorsInTheBadSectorsPage) {
    FailingDiskOptions options;
    options.bad = {sectorRange(803, 1)};  // in the page of sectors 800-807
    const auto disk = start(options);
    ASSERT_NE(disk, nullptr);
    // One descriptor: the readahead state that makes the reads sequential is the open file's.
    UniqueFd fd(::open(disk->node().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    const auto readSector = [&](uint64_t sector) {
        ReadResult r{0, std::vector<uint8_t>(512)};
        const ssize_t n = ::pread(fd.get(), r.bytes.data(), 512, static_cast<off_t>(sector * 512));
        if (n != 512) r = {n < 0 ? errno : EIO, {}};
        return r;
    };
    const ByteRange badPage = sectorRange(800, 8);

    EXPECT_EQ(readSector(784).bytes, patternBytes(784 * 512, 512));
    EXPECT_EQ(readSector(792).bytes, patternBytes(792 * 512, 512));
    for (const uint64_t sameBadPage : {uint64_t{800}, uint64_t{807}}) {
        const uint64_t asked = disk->readsTouching(badPage.begin, badPage.end);
        EXPECT_EQ(readSector(sameBadPage).error, EIO) << sameBadPage;
        EXPECT_GT(disk->readsTouching(badPage.begin, badPage.end), asked);
    }
    EXPECT_EQ(readSector(808).bytes, patternBytes(808 * 512, 512));
    for (const DiskRequest& r : disk->requests()) {
        EXPECT_EQ(r.offset % 4096, 0u);
        EXPECT_EQ(r.size % 4096, 0u);
    }
}

}  // namespace
}  // namespace sectorama
