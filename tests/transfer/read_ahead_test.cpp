// SPDX-License-Identifier: GPL-3.0-or-later
// The loop against a source it reads ahead of itself in large pieces: unreadable sectors inside
// such a piece cost nothing but themselves, their blocks count as reading block by block counts
// them, and an abort drops whatever was read past the last block it lets through.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/memory_device.h"
#include "support/scripted_views.h"
#include "support/sector_device.h"
#include "transfer/transfer_configs.h"
#include "transfer/transfer_engine.h"

namespace sectorama {
namespace {

using test::RecordingView;
using test::ScriptedMessages;
using test::SectorDevice;
using test::SectorMedium;

constexpr int64_t kBlock = kTransferBlockBytes;

std::shared_ptr<SectorMedium> patternedMedium(int64_t sectors) {
    auto medium = std::make_shared<SectorMedium>();
    medium->bytes.resize(static_cast<std::size_t>(sectors * 512));
    for (std::size_t i = 0; i < medium->bytes.size(); ++i)
        medium->bytes[i] = static_cast<uint8_t>(1 + (i / 512) % 251);
    return medium;
}

// What a rescue makes of the source: each unreadable sector becomes 0xF6, every other one keeps
// its data; a block (or the remainder) with an unreadable sector in it counts once; the last of
// them is the last error block.
struct Rescued {
    std::vector<uint8_t> image;
    int64_t notRead = 0;
    int64_t lastErrorBlock = 0;
};

Rescued rescued(const SectorMedium& source, int64_t sectors) {
    Rescued expected{source.bytes, 0, 0};
    const TransferPlan plan = planTransfer(sectors);
    for (int64_t piece = 0; piece * kBlockSectors < sectors; ++piece) {
        const int64_t first = piece * kBlockSectors;
        const int64_t last = std::min(sectors, first + kBlockSectors);
        const auto bad = source.unreadableSectors.lower_bound(static_cast<uint64_t>(first));
        if (bad == source.unreadableSectors.end() || static_cast<int64_t>(*bad) >= last) continue;
        ++expected.notRead;
        expected.lastErrorBlock = piece < plan.blocks ? piece + 1 : plan.blocks + 1;
    }
    for (const uint64_t sector : source.unreadableSectors)
        std::fill_n(expected.image.begin() + static_cast<std::ptrdiff_t>(sector * 512), 512,
                    kUnreadableFill);
    return expected;
}

TEST(ReadAhead, UnreadableSectorsInsideALargeReadAreLostAloneAndCountTheirBlocks) {
    constexpr int64_t sectors = 100 * 64 + 7;  // a hundred blocks (four reads ahead) and a rest
    struct Case {
        const char* name;
        std::set<uint64_t> unreadable;
    };
    const Case cases[] = {
        {"none", {}},
        {"the first sector", {0}},
        {"inside the second read ahead", {40 * 64 + 17}},
        {"the last sector of a read ahead and the first of the next", {32 * 64 - 1, 32 * 64}},
        {"every third block of a read ahead", {64 * 64, 67 * 64 + 5, 70 * 64 + 63, 73 * 64 + 1}},
        {"the last whole block", {99 * 64 + 63}},
        {"the remainder", {100 * 64 + 3}},
        {"a run over three blocks", {10 * 64 + 60, 10 * 64 + 61, 11 * 64, 12 * 64 + 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<SectorMedium> source = patternedMedium(sectors);
        source->unreadableSectors = c.unreadable;
        std::shared_ptr<test::MemoryMedium> target;
        HandlePtr sourceField = std::make_unique<SectorDevice>(source);
        HandlePtr targetField = test::memoryDevice(0, target);
        RecordingView view;
        ScriptedMessages messages;
        const TransferResult result = runTransfer(imageCreationConfig({}), planTransfer(sectors),
                                                  *sourceField, *targetField, view, messages);
        const Rescued expected = rescued(*source, sectors);
        EXPECT_EQ(result.blocksNotRead, expected.notRead);
        EXPECT_EQ(result.lastErrorBlock, expected.lastErrorBlock);
        EXPECT_EQ(result.unreadableSectors, static_cast<int64_t>(c.unreadable.size()));
        EXPECT_TRUE(target->bytes == expected.image);
        EXPECT_EQ(view.pumps, 1 + 100);  // before the loop, then one a block
        EXPECT_EQ(view.lines.back(), "last error block:" + std::to_string(expected.lastErrorBlock));
    }
}

// Block 10's pump takes the abort: block 11 is still copied as the last, then the remainder at
// its place right after it; what was read ahead past block 11 is not written.
TEST(ReadAhead, AnAbortDropsWhatWasReadPastTheLastBlock) {
    constexpr int64_t sectors = 1000 * 64 + 5;
    const std::shared_ptr<SectorMedium> source = patternedMedium(sectors);
    std::shared_ptr<test::MemoryMedium> target;
    HandlePtr sourceField = std::make_unique<SectorDevice>(source);
    HandlePtr targetField = test::memoryDevice(0, target);
    RecordingView view;
    view.onPump = [&view, loopPumps = int64_t{-1}](int) mutable {
        if (view.progressMax > 0 && ++loopPumps == 10) view.abortField = true;
    };
    ScriptedMessages messages;
    MapRecorder map(static_cast<uint64_t>(sectors * 512));
    TransferConfig config = diskCopyConfig();
    config.map = &map;
    const TransferResult result =
        runTransfer(config, planTransfer(sectors), *sourceField, *targetField, view, messages);
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(result.blocksCopied, 11);
    EXPECT_EQ(result.countAfterLoop, 1001);
    // The reader was ahead of the abort, and none of that reached the target.
    EXPECT_GT(source->furthestReadEnd.load(), uint64_t{11 * kBlock});
    const std::vector<uint8_t> copied(source->bytes.begin(),
                                      source->bytes.begin() + 11 * kBlock + 5 * 512);
    EXPECT_TRUE(target->bytes == copied);
    EXPECT_EQ(map.map().areas,
              (std::vector<MapArea>{{0, 11 * kBlock + 5 * 512, AreaStatus::Finished},
                                    {11 * kBlock + 5 * 512,
                                     static_cast<uint64_t>(sectors * 512) - 11 * kBlock - 5 * 512,
                                     AreaStatus::NonTried}}));
}

}  // namespace
}  // namespace sectorama
