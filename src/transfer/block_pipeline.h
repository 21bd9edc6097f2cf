// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of the block loop that touch the devices, each on its own thread: a reader that reads
// ahead into a small ring of large buffers, a writer that writes the blocks in order, and a hash
// stage. The loop itself (counts, log lines, boxes, abort, progress) stays on the caller's thread
// and hands each block on as it decides about it; while it waits for a stage it idles (a window
// paints and takes Abort while a read is stuck in the kernel).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/device_handle.h"
#include "transfer/aligned_buffer.h"
#include "transfer/error_skip.h"
#include "transfer/rescue_read.h"

namespace sectorama {

// 32 blocks (1 MiB) per read ahead, eight reads in the ring: enough slack that a stage that
// stalls for a moment (a flush, a slow hash) does not stall the others.
inline constexpr int64_t kReadAheadBlocks = 32;
inline constexpr int kReadAheadSlots = 8;

// One block as the loop hands it to the writer and the hash stage.
struct PieceOrder {
    int64_t index = 0;  // the block's place in the run, from 0
    bool readOk = false;
    bool skipped = false;  // not read at all: a rescue's first sweep left it for a later pass
    bool write = true;     // false: the target keeps its old data there
    bool fill = false;     // written as kUnreadableFill instead of what was read
    bool flushAfter = false;
    // Set by the writer:
    bool written = false;  // written in full
};

// What the writer and the hash stage do with the blocks; each is called on its own thread, one
// block (or run of blocks) at a time and in the order of the blocks. The two stages run side by
// side on the same data, which neither changes: a block to be filled is filled before either
// sees it.
struct PieceWork {
    // Writes the block (or not, as the order says) and notes how that went in the order.
    std::function<void(PieceOrder&, std::span<const uint8_t> data)> write;
    // Empty, or writes consecutive blocks of one read ahead (all to be written, only the last
    // flushed after) as one piece when it can, and notes each as `write` would: `data` holds them
    // one after the other.
    std::function<void(std::span<PieceOrder> orders, std::span<const uint8_t> data)> writeRun;
    // Empty: no hash stage.
    std::function<void(const PieceOrder&, std::span<const uint8_t> data)> hash;
};

// How the reader follows up a read ahead that failed.
enum class FailedReadAhead {
    BlockByBlock,  // every block of it on its own: which blocks fail is exactly what one read per
                   // block gives
    Rescue,        // as a rescue's first sweep: block by block after good reads, skipping ahead
                   // (Skipped blocks) after failures in a row
};

class BlockPipeline {
  public:
    // blocks: how many blocks the run has; blockBytes: the size of each. The reader starts at once.
    // idle: called every few milliseconds while the loop waits for a stage.
    BlockPipeline(DeviceHandle& source, int64_t blocks, int64_t blockBytes, PieceWork work,
                  std::function<void()> idle,
                  FailedReadAhead failed = FailedReadAhead::BlockByBlock);
    // Stops and joins every stage (waiting for a read in progress).
    ~BlockPipeline();
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // Waits (letting the view idle) until block `index` has been read, and says how that went.
    // Blocks are taken in order, each once. Rethrows, here and in finish(), what a stage threw.
    BlockRead take(int64_t index);
    // When a read last brought data, on the steady clock (the run's start until one did).
    std::chrono::steady_clock::time_point lastGoodRead() const;
    // Hands the block last taken to the writer and the hash stage (filling it first when the
    // order says so).
    void hand(const PieceOrder& order);
    // An abort: block `index` is the last the loop takes, so nothing after it is read any more
    // (a read in progress ends first). Blocks that were not read by then are taken as Skipped.
    void stopReadingAfter(int64_t index);
    // Stops reading ahead and waits (letting the view idle) until every block handed on has been
    // written and hashed and the reader has stopped.
    void finish();

  private:
    struct Slot {
        AlignedBuffer data;
        int64_t chunk = -1;  // which read ahead it holds
        int64_t blocks = 0;
        std::vector<BlockRead> reads;  // per block
        bool filled = false;
        int64_t pending = 0;  // blocks of it times stages that have yet to finish with them
    };

    void guarded(const std::function<void()>& stage);
    void rethrowStageError();
    void readAll();
    void readChunk(Slot& slot, int64_t chunk);
    void readChunkRescuing(Slot& slot, int64_t chunk);
    // Reads at byteOffset into buf; notes when data arrived.
    std::size_t readAt(uint64_t byteOffset, std::span<uint8_t> buf);
    // True when block `index` is past what the loop still takes.
    bool unwanted(int64_t index) const { return index > lastWanted_.load(); }
    void writeAll();
    void hashAll();
    // `blocks` of the slot went through every stage.
    void release(int slot, int64_t blocks);
    // Wakes the stages for blocks handed on since they were last woken.
    void announce();
    // How many of the blocks announced to a stage it takes at once: one, a run the writer can
    // write as one piece, or all.
    enum class Take { One, Run, All };
    // Takes the next blocks announced to a stage; none when the stage is to end.
    void takeAnnounced(std::deque<PieceOrder>& queue, std::size_t& announced,
                       std::vector<PieceOrder>& into, Take take);
    int stages() const { return work_.hash ? 2 : 1; }
    std::span<uint8_t> blockData(int64_t index);
    int slotOf(int64_t index) const;
    // Waits on `cv` until pred holds, letting the view idle between short waits.
    void waitIdling(std::condition_variable& cv, const std::function<bool()>& pred);

    DeviceHandle& source_;
    const int64_t blocks_;
    const int64_t blockBytes_;
    PieceWork work_;
    std::function<void()> idle_;
    const FailedReadAhead failedReadAhead_;
    // The reader's own: the skip after failures in a row, and where the sweep reads again.
    ErrorSkip skip_;
    int64_t skipUntilBytes_ = 0;
    std::atomic<std::chrono::steady_clock::rep> lastGoodRead_;

    std::mutex mutex_;
    std::condition_variable readerWake_;  // a slot came free, or stop
    std::condition_variable blockRead_;   // a chunk was read, or the reader ended
    std::condition_variable writerWake_;  // a block was handed on, or stop
    std::condition_variable hasherWake_;  // a block was written, or stop
    std::condition_variable stagesIdle_;  // a stage ran out of work
    std::vector<Slot> slots_;
    std::deque<PieceOrder> toWrite_;
    std::deque<PieceOrder> toHash_;
    // How many at the front of each queue its stage was woken for: the stages are woken once per
    // read ahead, not per block, so that neither the loop nor a stage pays a wake-up for each
    // block, and the writer finds a read ahead's blocks together to write as one piece.
    std::size_t writeAnnounced_ = 0;
    std::size_t hashAnnounced_ = 0;
    bool writing_ = false;  // the writer holds blocks
    bool hashing_ = false;
    bool stopReading_ = false;
    std::atomic<int64_t> lastWanted_;  // the last block the loop takes
    bool readerDone_ = false;
    bool stopStages_ = false;
    std::exception_ptr error_;  // what the first stage that threw threw
    std::thread reader_;
    std::thread writer_;
    std::thread hasher_;
};

}  // namespace sectorama
