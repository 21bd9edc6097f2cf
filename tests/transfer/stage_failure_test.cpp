// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's threads against what can go wrong on them: a stage that throws ends the run as a
// failed one on the caller's thread (never std::terminate), with the map kept and both handles
// closed; an Abort over a bad area waits for no more failing reads; a dead first block is waited
// out with the view idling.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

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

std::shared_ptr<SectorMedium> medium(int64_t sectors) {
    auto m = std::make_shared<SectorMedium>();
    m->bytes.assign(static_cast<std::size_t>(sectors * 512), 0x5A);
    return m;
}

TEST(StageFailures, AStageThatThrowsEndsTheRunAsAFailedOneWithItsMap) {
    constexpr int64_t sectors = 200 * 64;
    struct Case {
        const char* name;
        bool readerThrows;
        bool writerThrows;
        bool passThrows;  // a rescue pass, on a thread of its own
    };
    const Case cases[] = {
        {"the reader", true, false, false},
        {"the writer", false, true, false},
        {"a rescue pass", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<SectorMedium> source = medium(sectors);
        source->unreadableSectors = {150 * 64 + 3};
        source->onRead = [&](uint64_t position, uint64_t bytes) {
            if (c.readerThrows && position >= 100 * kBlock) throw std::runtime_error("boom");
            if (c.passThrows && bytes == 512) throw std::runtime_error("boom");
        };
        std::shared_ptr<test::MemoryMedium> target;
        HandlePtr sourceField = std::make_unique<SectorDevice>(source);
        HandlePtr targetField = test::memoryDevice(0, target);
        target->onWrite = [&](uint64_t position) {
            if (c.writerThrows && position >= 100 * kBlock) throw std::runtime_error("boom");
        };
        MapRecorder map(static_cast<uint64_t>(sectors * 512));
        TransferConfig config = diskCopyConfig();
        config.map = &map;
        RecordingView view;
        ScriptedMessages messages;
        const TransferResult result =
            runTransfer(config, planTransfer(sectors), *sourceField, *targetField, view, messages);
        EXPECT_EQ(result.failure, "boom");
        EXPECT_FALSE(result.clean());
        EXPECT_NE(view.text().find("The run stopped on an error: boom\r\n"), std::string::npos)
            << view.text();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"The run stopped on an error: boom"});
        EXPECT_FALSE(sourceField->isOpen());
        EXPECT_FALSE(targetField->isOpen());
        // The map says what was done before, and never more: what it calls finished is on the
        // target.
        for (const MapArea& area : map.map().areas) {
            if (area.status != AreaStatus::Finished) continue;
            ASSERT_LE(area.endBytes(), target->bytes.size());
            EXPECT_TRUE(std::all_of(target->bytes.begin() + static_cast<long>(area.positionBytes),
                                    target->bytes.begin() + static_cast<long>(area.endBytes()),
                                    [](uint8_t b) { return b == 0x5A; }));
        }
    }
}

// The restore reads block by block after a failed read ahead: an Abort meanwhile waits for the
// failing read in progress, not for the rest of the read ahead's blocks.
TEST(StageFailures, AnAbortOverABadAreaWaitsForNoMoreFailingReads) {
    constexpr int64_t sectors = 100 * 64;
    const std::shared_ptr<SectorMedium> source = medium(sectors);
    for (uint64_t s = 32 * 64; s < 64 * 64; s += 64) source->unreadableSectors.insert(s);
    source->failDelay = std::chrono::milliseconds(40);
    std::shared_ptr<test::MemoryMedium> target;
    HandlePtr sourceField = std::make_unique<SectorDevice>(source);
    HandlePtr targetField = test::memoryDevice(static_cast<std::size_t>(sectors * 512), target);
    RecordingView view;
    int failedAtAbort = 0;
    view.onPump = [&](int pump) {
        if (pump != 3) return;
        // Long enough for the reader to be well into the bad read ahead's blocks.
        while (source->failedReads < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        failedAtAbort = source->failedReads;
        view.abortField = true;
    };
    ScriptedMessages messages;
    const TransferResult result = runTransfer(imageRestoreConfig(), planTransfer(sectors),
                                              *sourceField, *targetField, view, messages);
    EXPECT_TRUE(result.aborted);
    EXPECT_LE(source->failedReads, failedAtAbort + 1) << "the read in progress, and no other";
}

// A full test whose first block gives nothing ends at once; the reader's next read, which hangs
// on a dead disk, is waited out with the view idling (a window keeps painting).
TEST(StageFailures, ADeadFirstBlockIsWaitedOutWithTheViewIdling) {
    constexpr int64_t sectors = 100 * 64;
    const std::shared_ptr<SectorMedium> source = medium(sectors);
    source->unreadableSectors = {0};
    source->stuckSector = 32 * 64 + 5;  // in the second read ahead
    HandlePtr sourceField = std::make_unique<SectorDevice>(source);
    RecordingView view;
    // The run must end while the reader hangs: its first pump waits for the reader to get there.
    view.onPump = [&](int) {
        for (int i = 0; i < 5000 && !source->stuck(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    int idlesWhileStuck = 0;
    view.onIdle = [&](int) {
        if (!source->stuck()) return;
        if (++idlesWhileStuck == 5) source->release();
    };
    // Without idling the run would wait for ever: released from here after a while.
    std::thread fallback([&] {
        for (int i = 0; i < 1000 && idlesWhileStuck < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        source->release();
    });
    ScriptedMessages messages;
    const TransferResult result =
        runTransfer(fullSurfaceTestConfig(false, 64), planTransfer(sectors), *sourceField,
                    *sourceField, view, messages);
    fallback.join();
    EXPECT_TRUE(result.firstBlockEmpty);
    EXPECT_GE(idlesWhileStuck, 5);
}

}  // namespace
}  // namespace sectorama
