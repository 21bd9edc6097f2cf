// The stages of the block loop that touch the devices, each on its own thread: a reader that reads
// ahead into a small ring of large buffers, a writer that writes the blocks in order, and a hash
// stage. The loop itself (counts, log lines, boxes, abort, progress) stays on the caller's thread
// and hands each block on as it decides about it; while it waits for a stage it lets the view idle,
// so that a window paints and takes Abort while a read is stuck in the kernel.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/device_handle.h"
#include "transfer/aligned_buffer.h"
#include "views/operation_view.h"

namespace sectorama {

// 32 blocks (1 MiB) per read ahead, eight reads in the ring: enough slack that a stage that
// stalls for a moment (a flush, a slow hash) does not stall the others.
inline constexpr int64_t kReadAheadBlocks = 32;
inline constexpr int kReadAheadSlots = 8;

// One block as the loop hands it to the writer and the hash stage.
struct PieceOrder {
    int64_t index = 0;  // the block's place in the run, from 0
    bool readOk = false;
    bool write = true;  // false: the target keeps its old data there
    bool fill = false;  // written as kUnreadableFill instead of what was read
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

class BlockPipeline {
  public:
    // blocks: how many blocks the run has; blockBytes: the size of each. The reader starts at once.
    BlockPipeline(DeviceHandle& source, int64_t blocks, int64_t blockBytes, PieceWork work,
                  OperationView& view);
    // Stops and joins every stage (waiting for a read in progress).
    ~BlockPipeline();
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // Waits (letting the view idle) until block `index` has been read; true when it was read in
    // full. Blocks are taken in order, each once.
    bool take(int64_t index);
    // After take(index) gave false: true when not a byte of the block arrived (rather than part).
    bool nothingArrived(int64_t index);
    // Hands the block last taken to the writer and the hash stage (filling it first when the
    // order says so).
    void hand(const PieceOrder& order);
    // Stops reading ahead and waits (letting the view idle) until every block handed on has been
    // written and hashed and the reader has stopped.
    void finish();

  private:
    struct Slot {
        AlignedBuffer data;
        int64_t chunk = -1;  // which read ahead it holds
        int64_t blocks = 0;
        std::vector<char> readOk;  // per block: kWhole, kPart or kNothing
        bool filled = false;
        int64_t pending = 0;  // blocks of it times stages that have yet to finish with them
    };

    static constexpr char kNothing = 0;
    static constexpr char kPart = 1;
    static constexpr char kWhole = 2;

    void readLoop();
    void readChunk(Slot& slot, int64_t chunk);
    void writeLoop();
    void hashLoop();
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
    OperationView& view_;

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
    bool readerDone_ = false;
    bool stopStages_ = false;
    std::thread reader_;
    std::thread writer_;
    std::thread hasher_;
};

}  // namespace sectorama
