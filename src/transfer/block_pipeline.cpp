// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/block_pipeline.h"

#include <algorithm>
#include <chrono>

#include "transfer/transfer_engine.h"

namespace sectorama {

namespace {

// How long a wait for a stage lasts before the view idles once: short enough for a window to
// repaint smoothly and take a click at once.
constexpr auto kIdleInterval = std::chrono::milliseconds(15);

}  // namespace

BlockPipeline::BlockPipeline(DeviceHandle& source, int64_t blocks, int64_t blockBytes,
                             PieceWork work, std::function<void()> idle, FailedReadAhead failed)
    : source_(source),
      blocks_(blocks),
      blockBytes_(blockBytes),
      work_(std::move(work)),
      idle_(std::move(idle)),
      failedReadAhead_(failed),
      skip_(kReadAheadBlocks * blockBytes,
            largestSkipBytes(blocks * blockBytes, kReadAheadBlocks * blockBytes)),
      lastGoodRead_(std::chrono::steady_clock::now().time_since_epoch().count()),
      lastWanted_(blocks) {
    const int64_t chunks = (blocks_ + kReadAheadBlocks - 1) / kReadAheadBlocks;
    const auto slots = static_cast<std::size_t>(std::min<int64_t>(kReadAheadSlots, chunks));
    slots_.resize(slots);
    for (Slot& slot : slots_) {
        slot.data = AlignedBuffer(static_cast<std::size_t>(kReadAheadBlocks * blockBytes_));
        slot.reads.resize(static_cast<std::size_t>(kReadAheadBlocks));
    }
    if (slots_.empty()) {
        readerDone_ = true;
        return;
    }
    reader_ = std::thread([this] { guarded([this] { readAll(); }); });
    writer_ = std::thread([this] { guarded([this] { writeAll(); }); });
    if (work_.hash) hasher_ = std::thread([this] { guarded([this] { hashAll(); }); });
}

BlockPipeline::~BlockPipeline() {
    {
        const std::lock_guard lock(mutex_);
        stopReading_ = true;
        stopStages_ = true;
    }
    readerWake_.notify_all();
    writerWake_.notify_all();
    hasherWake_.notify_all();
    for (std::thread* thread : {&reader_, &writer_, &hasher_}) {
        if (thread->joinable()) thread->join();
    }
}

int BlockPipeline::slotOf(int64_t index) const {
    return static_cast<int>((index / kReadAheadBlocks) % static_cast<int64_t>(slots_.size()));
}

std::span<uint8_t> BlockPipeline::blockData(int64_t index) {
    Slot& slot = slots_[static_cast<std::size_t>(slotOf(index))];
    const auto at = static_cast<std::size_t>((index % kReadAheadBlocks) * blockBytes_);
    return slot.data.bytes().subspan(at, static_cast<std::size_t>(blockBytes_));
}

// A stage that throws stops every stage; the loop hears of it at its next wait and rethrows it on
// its own thread, where the run ends as a failed one.
void BlockPipeline::guarded(const std::function<void()>& stage) {
    try {
        stage();
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            if (!error_) error_ = std::current_exception();
            stopReading_ = true;
            stopStages_ = true;
            readerDone_ = true;
        }
        for (std::condition_variable* cv :
             {&readerWake_, &blockRead_, &writerWake_, &hasherWake_, &stagesIdle_})
            cv->notify_all();
    }
}

void BlockPipeline::rethrowStageError() {
    std::exception_ptr error;
    {
        const std::lock_guard lock(mutex_);
        error = error_;
    }
    if (error) std::rethrow_exception(error);
}

void BlockPipeline::waitIdling(std::condition_variable& cv, const std::function<bool()>& pred) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (cv.wait_for(lock, kIdleInterval, pred)) return;
        }
        idle_();
    }
}

void BlockPipeline::readAll() {
    const int64_t chunks = (blocks_ + kReadAheadBlocks - 1) / kReadAheadBlocks;
    for (int64_t chunk = 0; chunk < chunks; ++chunk) {
        Slot& slot = slots_[static_cast<std::size_t>(chunk % static_cast<int64_t>(slots_.size()))];
        {
            std::unique_lock lock(mutex_);
            const int64_t first = chunk * kReadAheadBlocks;
            readerWake_.wait(lock,
                             [&] { return stopReading_ || unwanted(first) || slot.pending == 0; });
            if (stopReading_ || unwanted(first)) break;
            slot.filled = false;
            slot.chunk = chunk;
            slot.blocks = std::min(kReadAheadBlocks, blocks_ - chunk * kReadAheadBlocks);
        }
        // The slot is the reader's alone until it is marked filled.
        if (failedReadAhead_ == FailedReadAhead::Rescue) {
            readChunkRescuing(slot, chunk);
        } else {
            readChunk(slot, chunk);
        }
        {
            const std::lock_guard lock(mutex_);
            slot.filled = true;
            slot.pending = slot.blocks * stages();
        }
        blockRead_.notify_all();
    }
    {
        const std::lock_guard lock(mutex_);
        readerDone_ = true;
    }
    blockRead_.notify_all();
    stagesIdle_.notify_all();
}

std::size_t BlockPipeline::readAt(uint64_t byteOffset, std::span<uint8_t> buf) {
    const std::size_t got = source_.seek(byteOffset) ? source_.read(buf) : 0;
    if (got > 0) lastGoodRead_ = std::chrono::steady_clock::now().time_since_epoch().count();
    return got;
}

std::chrono::steady_clock::time_point BlockPipeline::lastGoodRead() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(lastGoodRead_));
}

// One read over the whole chunk where the source allows it; from where that read came back short,
// block-sized reads, so that which blocks count as not read is exactly what reading block by block
// gives. An abort stops them: what follows is dropped anyway.
void BlockPipeline::readChunk(Slot& slot, int64_t chunk) {
    const auto block = static_cast<std::size_t>(blockBytes_);
    const auto count = static_cast<std::size_t>(slot.blocks);
    const auto offset = static_cast<uint64_t>(chunk * kReadAheadBlocks * blockBytes_);
    // Blocks an abort leaves unread are Skipped: nothing failed there.
    std::fill(slot.reads.begin(), slot.reads.end(), BlockRead::Skipped);
    std::size_t whole = 0;
    if (count > 1 && source_.seekOnlySetsPosition()) {
        const std::size_t got = readAt(offset, slot.data.bytes().first(count * block));
        whole = std::min(got / block, count);
    }
    for (std::size_t b = 0; b < whole; ++b) slot.reads[b] = BlockRead::Whole;
    const int64_t first = chunk * kReadAheadBlocks;
    for (std::size_t b = whole; b < count && !unwanted(first + static_cast<int64_t>(b)); ++b) {
        const std::size_t got =
            readAt(offset + b * block, slot.data.bytes().subspan(b * block, block));
        slot.reads[b] = got == block ? BlockRead::Whole
                        : got == 0   ? BlockRead::Nothing
                                     : BlockRead::Part;
    }
}

// The first sweep of a rescue: the blocks inside a skip are not read; the rest as one read, looked
// at closely or skipped past when it fails (readPieceRescuing).
void BlockPipeline::readChunkRescuing(Slot& slot, int64_t chunk) {
    const auto count = static_cast<std::size_t>(slot.blocks);
    const int64_t offset = chunk * kReadAheadBlocks * blockBytes_;
    const int64_t skipped =
        std::clamp<int64_t>((skipUntilBytes_ - offset) / blockBytes_, 0, slot.blocks);
    const auto first = static_cast<std::size_t>(skipped);
    std::fill(slot.reads.begin(), slot.reads.begin() + static_cast<std::ptrdiff_t>(first),
              BlockRead::Skipped);
    if (first == count) return;
    const auto block = static_cast<std::size_t>(blockBytes_);
    const PieceRead piece =
        readPieceRescuing([this](uint64_t at, std::span<uint8_t> buf) { return readAt(at, buf); },
                          static_cast<uint64_t>(offset) + first * block,
                          slot.data.bytes().subspan(first * block, (count - first) * block),
                          blockBytes_, SweepDirection::Forward, skip_,
                          [this, from = offset / blockBytes_ + skipped](std::size_t b) {
                              return unwanted(from + static_cast<int64_t>(b));
                          });
    std::copy(piece.blocks.begin(), piece.blocks.end(),
              slot.reads.begin() + static_cast<std::ptrdiff_t>(first));
    if (piece.skipBytes > 0) {
        // From the block after the last one read.
        std::size_t end = count;
        while (end > first && slot.reads[end - 1] == BlockRead::Skipped) --end;
        skipUntilBytes_ = offset + static_cast<int64_t>(end) * blockBytes_ + piece.skipBytes;
    }
}

BlockRead BlockPipeline::take(int64_t index) {
    const int slotIndex = slotOf(index);
    const int64_t chunk = index / kReadAheadBlocks;
    const Slot& slot = slots_[static_cast<std::size_t>(slotIndex)];
    const auto arrived = [&] { return (slot.filled && slot.chunk == chunk) || readerDone_; };
    bool waits = false;
    {
        const std::lock_guard lock(mutex_);
        waits = !arrived();
    }
    if (waits) {
        // Whatever the loop waits for, the stages must not be waiting for blocks it holds back.
        announce();
        waitIdling(blockRead_, arrived);
    }
    rethrowStageError();
    const std::lock_guard lock(mutex_);
    if (!slot.filled || slot.chunk != chunk) return BlockRead::Skipped;  // the reader was stopped
    return slot.reads[static_cast<std::size_t>(index % kReadAheadBlocks)];
}

void BlockPipeline::hand(const PieceOrder& order) {
    if (order.fill) {
        const std::span<uint8_t> data = blockData(order.index);
        std::fill(data.begin(), data.end(), kUnreadableFill);
    }
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        toWrite_.push_back(order);
        if (work_.hash) toHash_.push_back(order);
        wake = (order.index + 1) % kReadAheadBlocks == 0 || order.index + 1 >= blocks_ ||
               order.flushAfter;
        if (wake) {
            writeAnnounced_ = toWrite_.size();
            hashAnnounced_ = toHash_.size();
        }
    }
    if (wake) {
        writerWake_.notify_one();
        hasherWake_.notify_one();
    }
}

void BlockPipeline::announce() {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        wake = writeAnnounced_ < toWrite_.size() || hashAnnounced_ < toHash_.size();
        writeAnnounced_ = toWrite_.size();
        hashAnnounced_ = toHash_.size();
    }
    if (wake) {
        writerWake_.notify_one();
        hasherWake_.notify_one();
    }
}

// Whether `next` can join a run of writes that ends with `last`: the next block of the same read
// ahead, written, with no flush between them.
static bool joins(const PieceOrder& last, const PieceOrder& next) {
    return next.index == last.index + 1 && next.index % kReadAheadBlocks != 0 && next.write &&
           last.write && !last.flushAfter;
}

// Called with the mutex held, once the stage's wait is over.
void BlockPipeline::takeAnnounced(std::deque<PieceOrder>& queue, std::size_t& announced,
                                  std::vector<PieceOrder>& into, Take take) {
    into.clear();
    if (stopStages_) announced = queue.size();  // on stop, what was handed on is still done
    while (announced > 0 && (into.empty() || take == Take::All ||
                             (take == Take::Run && joins(into.back(), queue.front())))) {
        into.push_back(queue.front());
        queue.pop_front();
        --announced;
    }
}

void BlockPipeline::writeAll() {
    std::vector<PieceOrder> run;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            writerWake_.wait(lock, [&] { return stopStages_ || writeAnnounced_ > 0; });
            // What is waiting already goes as one write where it can.
            takeAnnounced(toWrite_, writeAnnounced_, run, work_.writeRun ? Take::Run : Take::One);
            if (run.empty()) return;
            writing_ = true;
        }
        if (run.size() == 1) {
            work_.write(run.front(), blockData(run.front().index));
        } else {
            const std::span<uint8_t> first = blockData(run.front().index);
            work_.writeRun(run, std::span<uint8_t>(first.data(), first.size() * run.size()));
        }
        {
            const std::lock_guard lock(mutex_);
            writing_ = false;
        }
        release(slotOf(run.front().index), static_cast<int64_t>(run.size()));
        stagesIdle_.notify_all();
    }
}

void BlockPipeline::hashAll() {
    std::vector<PieceOrder> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            hasherWake_.wait(lock, [&] { return stopStages_ || hashAnnounced_ > 0; });
            takeAnnounced(toHash_, hashAnnounced_, batch, Take::All);
            if (batch.empty()) return;
            hashing_ = true;
        }
        for (const PieceOrder& order : batch) work_.hash(order, blockData(order.index));
        {
            const std::lock_guard lock(mutex_);
            hashing_ = false;
        }
        // Consecutive blocks share a slot until the next read ahead begins.
        std::size_t from = 0;
        for (std::size_t i = 1; i <= batch.size(); ++i) {
            if (i == batch.size() || slotOf(batch[i].index) != slotOf(batch[from].index)) {
                release(slotOf(batch[from].index), static_cast<int64_t>(i - from));
                from = i;
            }
        }
        stagesIdle_.notify_all();
    }
}

void BlockPipeline::release(int slotIndex, int64_t blocks) {
    bool free = false;
    {
        const std::lock_guard lock(mutex_);
        Slot& slot = slots_[static_cast<std::size_t>(slotIndex)];
        slot.pending -= blocks;
        free = slot.pending == 0;
    }
    if (free) readerWake_.notify_one();
}

void BlockPipeline::stopReadingAfter(int64_t index) {
    {
        const std::lock_guard lock(mutex_);
        lastWanted_ = index;
    }
    readerWake_.notify_all();
}

void BlockPipeline::finish() {
    {
        const std::lock_guard lock(mutex_);
        stopReading_ = true;
    }
    readerWake_.notify_all();
    announce();
    waitIdling(stagesIdle_, [&] {
        return error_ ||
               (readerDone_ && toWrite_.empty() && toHash_.empty() && !writing_ && !hashing_);
    });
    rethrowStageError();
}

}  // namespace sectorama
