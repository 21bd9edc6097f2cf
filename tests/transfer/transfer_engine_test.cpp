// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer loop against devices that fail where no backend of a test machine can be made to
// fail: the flush that hands cached writes to the device, the cut of a longer old image file, and
// a seek that does not reach its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/memory_device.h"
#include "support/scripted_views.h"
#include "transfer/transfer_configs.h"
#include "transfer/transfer_engine.h"

namespace sectorama {
namespace {

using test::memoryDevice;
using test::MemoryMedium;
using test::RecordingView;
using test::ScriptedMessages;

// Every block is read and written in full; only the end of the run fails. Such a run lost data
// all the same and must say so like any lost write.
TEST(TransferEngine, FailuresAtTheEndOfARunCountAsLostWrites) {
    struct Case {
        const char* name;
        bool flushFails;
        bool truncateFails;
        std::size_t oldTargetBytes;  // an old image file longer than the 100 sectors written
        TransferConfig config;
        int64_t notWritten;  // a failed flush loses the block and the remainder
    };
    const Case cases[] = {
        {"disk copy, flush fails", true, false, 100 * 512, diskCopyConfig(), 2},
        {"image over a longer file, flush fails", true, false, 300 * 512, imageCreationConfig({}),
         2},
        {"image over a longer file, the cut fails", false, true, 300 * 512, imageCreationConfig({}),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<MemoryMedium> source;
        std::shared_ptr<MemoryMedium> target;
        HandlePtr sourceField = memoryDevice(100 * 512, source, 0x11);
        HandlePtr targetField = memoryDevice(c.oldTargetBytes, target);
        target->flushFails = c.flushFails;
        target->truncateFails = c.truncateFails;
        RecordingView view;
        ScriptedMessages messages;
        const TransferResult result =
            runTransfer(c.config, planTransfer(100), *sourceField, *targetField, view, messages);
        reportTransferErrors(result, true, messages);
        EXPECT_EQ(result.blocksNotRead, 0);
        EXPECT_EQ(result.blocksNotWritten, c.notWritten);
        EXPECT_FALSE(result.clean());
        EXPECT_NE(view.text().find(
                      "Closing file request sent ... \r\nBlocks not read:0 (64 sectors/block)\r\n"
                      "Unreadable sectors:0\r\nBlocks not written:" +
                      std::to_string(c.notWritten) + " (64 sectors/block)\r\n"),
                  std::string::npos)
            << view.text();
        EXPECT_EQ(messages.texts(),
                  (std::vector<std::string>{"One or more errors occurred while writing! "}));
    }
}

// The two ends of a run over media that stay for inspection; every source sector
// holds its own byte.
struct Ends {
    Ends(std::size_t sourceBytes, std::size_t targetBytes)
        : sourceField(memoryDevice(sourceBytes, source)),
          targetField(memoryDevice(targetBytes, target)) {
        for (std::size_t i = 0; i < sourceBytes; ++i)
            source->bytes[i] = static_cast<uint8_t>(1 + (i / 512) % 200);
    }
    std::shared_ptr<MemoryMedium> source;
    std::shared_ptr<MemoryMedium> target;
    HandlePtr sourceField;
    HandlePtr targetField;
};

// A device may accept writes into its cache and report only at the flush that it could not store
// them: every piece written since the last flush that succeeded is then lost. Flushing at a
// regular interval keeps that count meaningful and near where the loss happened.
TEST(TransferEngine, AFailedFlushCountsEveryPieceSinceTheLastGoodOne) {
    struct Case {
        const char* name;
        int64_t sectors;
        int64_t interval;  // blocks between flushes; 0 = only the closing flush
        int failingFlush;
        int64_t notWritten;
        int flushes;
    };
    // 645 sectors = 10 blocks and a remainder: flushes after blocks 4 and 8, then the closing one.
    const Case cases[] = {
        {"no failure", 645, 4, 0, 0, 3},
        {"the first of three", 645, 4, 1, 4, 3},
        {"the second of three", 645, 4, 2, 4, 3},
        {"the closing flush: two blocks and the remainder", 645, 4, 3, 3, 3},
        {"only a closing flush", 645, 0, 1, 11, 1},
        {"nothing written since the last good flush: still a loss", 640, 5, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ends ends(static_cast<std::size_t>(c.sectors) * 512, 0);
        ends.target->failingFlush = c.failingFlush;
        TransferConfig config = diskCopyConfig();
        config.flushIntervalBlocks = c.interval;
        RecordingView view;
        ScriptedMessages messages;
        const TransferResult result = runTransfer(
            config, planTransfer(c.sectors), *ends.sourceField, *ends.targetField, view, messages);
        EXPECT_EQ(result.blocksNotWritten, c.notWritten);
        EXPECT_EQ(ends.target->flushes, c.flushes);
        EXPECT_EQ(result.blocksNotRead, 0);
    }
}

// A seek that fails leaves the device wherever it is: the piece must not be read from, or written
// to, that place, but counted as not read or not written, every other piece at its own offset.
TEST(TransferEngine, AFailedSeekCountsThePieceInsteadOfUsingAnotherPlace) {
    constexpr int64_t sectors = 4 * 64;
    constexpr std::size_t block = 32768;
    {
        SCOPED_TRACE("source: the sector that cannot be reached is filled, the rest is read");
        Ends ends(sectors * 512, 0);
        ends.source->failingSeek = 2 * block;
        const std::vector<uint8_t> expected = [&] {
            std::vector<uint8_t> bytes = ends.source->bytes;
            std::fill_n(bytes.begin() + 2 * block, 512, kUnreadableFill);
            return bytes;
        }();
        RecordingView view;
        ScriptedMessages messages;
        const TransferResult result =
            runTransfer(imageCreationConfig({}), planTransfer(sectors), *ends.sourceField,
                        *ends.targetField, view, messages);
        EXPECT_EQ(result.blocksNotRead, 1);
        EXPECT_EQ(result.lastErrorBlock, 3);
        EXPECT_EQ(ends.target->bytes, expected);
    }
    {
        SCOPED_TRACE("target: block 3 is not written, block 1 keeps its data");
        Ends ends(sectors * 512, sectors * 512);
        ends.target->failingSeek = 2 * block;
        RecordingView view;
        ScriptedMessages messages;
        const TransferResult result =
            runTransfer(diskCopyConfig(), planTransfer(sectors), *ends.sourceField,
                        *ends.targetField, view, messages);
        EXPECT_EQ(result.blocksNotWritten, 1);
        const auto& written = ends.target->bytes;
        const auto& source = ends.source->bytes;
        EXPECT_TRUE(std::equal(source.begin(), source.begin() + 2 * block, written.begin()));
        EXPECT_TRUE(std::all_of(written.begin() + 2 * block, written.begin() + 3 * block,
                                [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(
            std::equal(source.begin() + 3 * block, source.end(), written.begin() + 3 * block));
    }
}

// The map records each piece of the source as it fared (not read; read but not written, or lost
// at a failed flush: never tried, for a later pass), and the hash takes its stream only while
// that stream runs on without a gap.
TEST(TransferEngine, TheMapAndTheHashFollowWhatBecameOfEachPiece) {
    constexpr uint64_t block = 32768;
    constexpr int64_t sectors = 10 * 64 + 5;  // ten blocks and a remainder of 2,560 bytes
    constexpr uint64_t total = sectors * 512;
    struct Case {
        const char* name;
        std::optional<uint64_t> failingSourceSeek;
        std::optional<uint64_t> failingTargetSeek;
        int failingFlush;
        HashedBytes hashed;
        std::vector<MapArea> areas;
        bool hashWhole;
    };
    const auto area = [](uint64_t from, uint64_t to, AreaStatus status) {
        return MapArea{from, to - from, status};
    };
    using enum AreaStatus;
    const Case cases[] = {
        {"clean", {}, {}, 0, HashedBytes::Written, {area(0, total, Finished)}, true},
        {"a sector of block 3 not read: the image as it ends up is hashed",
         2 * block,
         {},
         0,
         HashedBytes::Written,
         {area(0, 2 * block, Finished), area(2 * block, 2 * block + 512, BadSector),
          area(2 * block + 512, total, Finished)},
         true},
        {"a sector of block 3 not read: the read stream has a gap",
         2 * block,
         {},
         0,
         HashedBytes::Read,
         {area(0, 2 * block, Finished), area(2 * block, 2 * block + 512, BadSector),
          area(2 * block + 512, total, Finished)},
         false},
        {"block 3 not written",
         {},
         2 * block,
         0,
         HashedBytes::Written,
         {area(0, 2 * block, Finished), area(2 * block, 3 * block, NonTried),
          area(3 * block, total, Finished)},
         false},
        {"the first flush fails: blocks 1 to 4 lost",
         {},
         {},
         1,
         HashedBytes::Written,
         {area(0, 4 * block, NonTried), area(4 * block, total, Finished)},
         false},
        {"the first flush fails: what was read is whole",
         {},
         {},
         1,
         HashedBytes::Read,
         {area(0, 4 * block, NonTried), area(4 * block, total, Finished)},
         true},
        {"the remainder not written",
         {},
         10 * block,
         0,
         HashedBytes::Written,
         {area(0, 10 * block, Finished), area(10 * block, total, NonTried)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ends ends(total, 0);
        ends.source->failingSeek = c.failingSourceSeek;
        ends.target->failingSeek = c.failingTargetSeek;
        ends.target->failingFlush = c.failingFlush;
        MapRecorder map(total);
        Sha256 hash;
        TransferConfig config = diskCopyConfig();
        config.flushIntervalBlocks = 4;
        config.map = &map;
        config.hash = &hash;
        config.hashed = c.hashed;
        RecordingView view;
        ScriptedMessages messages;
        const TransferResult result = runTransfer(config, planTransfer(sectors), *ends.sourceField,
                                                  *ends.targetField, view, messages);
        EXPECT_EQ(map.map().areas, c.areas);
        ASSERT_EQ(result.hashedBytes.has_value(), c.hashWhole);
        if (!c.hashWhole) continue;
        EXPECT_EQ(*result.hashedBytes, total);
        const std::vector<uint8_t>& hashedSide =
            c.hashed == HashedBytes::Written ? ends.target->bytes : ends.source->bytes;
        Sha256 expected;
        expected.update(hashedSide);
        EXPECT_EQ(hash.finish(), expected.finish());
    }
}

}  // namespace
}  // namespace sectorama
