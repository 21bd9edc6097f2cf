// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/transfer_engine.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/volume/ntfs_volume.h"
#include "transfer/aligned_buffer.h"
#include "transfer/block_pipeline.h"
#include "transfer/rescue_counts.h"
#include "views/off_thread.h"

namespace sectorama {

namespace {

// The pieces in which 0xF6 is written over unread places and an image is read back for its hash.
constexpr uint64_t kFillPieceBytes = 1 << 20;

std::string countsLine(const char* label, int64_t count, int64_t blockSectors) {
    return label + std::to_string(count) + " (" + std::to_string(blockSectors) + " sectors/block)";
}

// One run's state: both ends, the counts and what the map and the hash were given. During the
// block loop the caller's thread keeps the read counts, the writer stage the write counts and the
// map, the hash stage the hash; after it, the caller has them all again.
class Transfer final : public RescueSink {
  public:
    // The buffer holds one block of the plan (and at least a sector, for the boot sector steps).
    Transfer(const TransferConfig& config, const TransferPlan& plan, DeviceHandle& source,
             DeviceHandle& target, OperationView& view, Messages& messages)
        : config_(config),
          source_(source),
          target_(target),
          view_(view),
          messages_(messages),
          buffer_(static_cast<std::size_t>(std::max(plan.blockBytes(), kSectorBytes))),
          blockBytes_(plan.blockBytes()),
          ownMap_(static_cast<uint64_t>(plan.sectors * kSectorBytes)),
          map_(config.map != nullptr ? config.map : &ownMap_),
          lastMapSave_(std::chrono::steady_clock::now()) {}

    bool rescuing() const { return config_.rescue.enabled; }

    void blocks(TransferResult& result) {
        const int64_t n = result.plan.blocks;
        BlockPipeline pipeline(
            source_, n, blockBytes_, pieceWork(), [&] { idleInFirstSweep(pipeline); },
            rescuing() && source_.seekOnlySetsPosition() ? FailedReadAhead::Rescue
                                                         : FailedReadAhead::BlockByBlock);
        int64_t k = 1;
        for (; k <= n; ++k) {
            if (view_.abortRequested()) {
                k = n;
                result.aborted = true;
                // The block in line is the last: a read that grinds through a bad area past it is
                // not waited for.
                pipeline.stopReadingAfter(result.blocksCopied);
            }
            view_.pump();
            if (k > view_.progress()) view_.setProgress(k);
            // The data position is the count of blocks done, not k: after an abort k jumps to n
            // while the next block in line is still the one copied.
            PieceOrder order;
            order.index = result.blocksCopied;
            const BlockRead read = pipeline.take(order.index);
            order.readOk = read == BlockRead::Whole;
            order.skipped = read == BlockRead::Skipped;
            if (read == BlockRead::Nothing && k == 1 && config_.stopWhenFirstBlockEmpty) {
                result.firstBlockEmpty = true;
                // A dead disk's next read may hang for long: waited for with the view idling.
                pipeline.stopReadingAfter(0);
                pipeline.finish();
                return;
            }
            if (!order.readOk) unreadBlock(order, k, result);
            ++result.blocksCopied;
            order.flushAfter = config_.flushIntervalBlocks > 0 &&
                               result.blocksCopied % config_.flushIntervalBlocks == 0;
            pipeline.hand(order);
        }
        // Blocks read ahead past an abort are dropped here, never written.
        pipeline.finish();
        lastGoodRead_ = pipeline.lastGoodRead();
        result.countAfterLoop = k;
    }

    // A resumed run: what the earlier run's map leaves. An image or a copy gets 0xF6 first in the
    // places never tried, so that whatever stays unreadable reads as such.
    void resume() {
        const RescueMap earlier = map_->map();
        uint64_t left = 0;
        for (const MapArea& area : earlier.areas) {
            if (area.status != AreaStatus::Finished) left += area.sizeBytes;
        }
        view_.log("Carrying on from the rescue map: " + std::to_string(left / kSectorBytes) +
                  " sectors not finished");
        hashStopped_ = true;  // the image is read back for its checksum
        if (config_.unreadableBlock != UnreadableBlock::FillAndCount || config_.readOnly) return;
        // The target holds the whole source's extent already: nothing of it is cut.
        bytesWritten_ = map_->sourceBytes();
        offThread(view_, [&] {
            for (const MapArea& area : earlier.areas) {
                if (area.status == AreaStatus::NonTried)
                    fillUnreadable(area.positionBytes, area.sizeBytes);
            }
        });
    }

    // The passes after the first sweep, on a thread of their own, while the view idles (a window
    // repaints and takes Abort, a terminal takes Ctrl-C) and an Abort stops them after the read in
    // progress. A block keeps exactly its one pump, from the first sweep.
    void rescue(TransferResult& result) {
        RescueSource source;
        source.read = [this](uint64_t offset, std::span<uint8_t> buf) {
            return source_.seek(offset) ? source_.read(buf) : 0;
        };
        source.sectorBytes = std::max<uint32_t>(source_.logicalSectorBytes(), kSectorBytes);
        source.blockBytes = blockBytes_;
        source.readAheadBytes = kReadAheadBlocks * blockBytes_;
        source.lastGoodRead = lastGoodRead_;
        if (!config_.resumed) source.sweepOnly = skippedAreas_;
        std::atomic<bool> stop = false;
        std::future<void> done = std::async(std::launch::async, [&] {
            runRescuePasses(config_.rescue, source, *map_, *this, stop, config_.resumed);
        });
        auto lastShown = std::chrono::steady_clock::now();
        while (done.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
            view_.idle();
            const auto now = std::chrono::steady_clock::now();
            if (now - lastShown < std::chrono::milliseconds(100)) continue;
            lastShown = now;
            if (view_.abortRequested() && !stop) {
                stop = true;
                result.aborted = true;
            }
            if (const auto progress = publishedProgress()) view_.rescueProgress(*progress);
        }
        done.get();
        if (config_.unreadableBlock == UnreadableBlock::KeepUntilRescued)
            offThread(view_, [this] { fillBadSectors(); });
    }

    // The closing counts of a rescue, from its map.
    void countUnread(TransferResult& result) const {
        const UnreadCounts counts = unreadCounts(map_->map(), result.plan);
        result.blocksNotRead = counts.blocksNotRead;
        result.lastErrorBlock = counts.lastErrorBlock;
        result.unreadableSectors = counts.unreadableSectors;
    }

    // RescueSink, on the passes' thread.
    void recovered(uint64_t byteOffset, std::span<const uint8_t> data) override {
        const auto offset = static_cast<int64_t>(byteOffset);
        recordCopied(offset, static_cast<int64_t>(data.size()), writePiece(offset, data));
        saveMapWhenDue();
    }
    void notRecovered(uint64_t byteOffset, uint64_t bytes, AreaStatus status) override {
        map_->mark(byteOffset, bytes, status);
        saveMapWhenDue();
    }
    void progress(const RescueProgress& progress) override {
        bool newPass = false;
        {
            const std::lock_guard lock(progressMutex_);
            newPass = !progress_ || progress_->pass != progress.pass ||
                      progress_->retry != progress.retry;
            progress_ = progress;
        }
        // Each pass begins from a saved map: a run killed during a long pass loses none of the
        // passes before it.
        if (newPass) saveMapWhenDue(true);
    }

    void rest(TransferResult& result) {
        const int64_t bytes = result.plan.restBytes();
        const int64_t offset = result.blocksCopied * result.plan.blockBytes();
        view_.log("rest bytes: " + std::to_string(bytes));
        const int64_t arrived = offThread(view_, [&] { return read(offset, bytes); });
        view_.log("rest bytes read:" + std::to_string(arrived));
        offThread(view_, [&] { restPiece(offset, bytes, arrived, result); });
    }

    void ntfsBackupBootSector() {
        offThread(view_, [this] {
            if (read(0, kSectorBytes) != kSectorBytes) return;
            const auto ntfs = ntfsLayout(buffer_.bytes().first(kSectorBytes));
            if (!ntfs) return;
            const int64_t bytes = ntfs->bytesPerSector;
            const uint64_t at = ntfs->totalSectors * ntfs->bytesPerSector;
            const std::optional<uint64_t> targetBytes = target_.size();
            if (!targetBytes || *targetBytes < at + static_cast<uint64_t>(bytes))
                return;  // no room for it
            if (bytes > kSectorBytes && read(0, bytes) != bytes) return;
            const uint64_t end = bytesWritten_;
            writePiece(static_cast<int64_t>(at), piece(bytes));
            bytesWritten_ = std::max(end, bytesWritten_);
        });
    }

    void bootSectorCopy() {
        view_.log("FS_NTFS: adding backup boot sector to image file.");
        offThread(view_, [this] {
            const int64_t arrived = read(0, kSectorBytes);
            const auto offset = static_cast<int64_t>(bytesWritten_);
            hashWritten(offset, piece(arrived), writePiece(offset, piece(arrived)));
        });
    }

    // The end of the copy: a longer old image file cut to what was written, the closing flush,
    // then both handles closed (source first).
    void close(bool cutTarget) {
        offThread(view_, [&] {
            if (cutTarget) {
                const auto size = target_.size();
                // An uncut stale tail would be restored as part of the image.
                if (size && *size > bytesWritten_ && !target_.truncate(bytesWritten_))
                    ++blocksNotWritten_;
            }
            if (!flushTarget()) writesBrokeHash_ = true;
            if (hashStopped_) hashReadBack();
        });
        view_.log("Closing file request sent ... ");
        offThread(view_, [this] {
            source_.close();
            target_.close();
        });
    }

    // A rescue's image changes behind the hash after its first failed block: the hash takes the
    // rest from the target as it was flushed.
    void hashReadBack() {
        if (config_.hash == nullptr || hashBroken_ || writesBrokeHash_ ||
            config_.hashed != HashedBytes::Written)
            return;
        AlignedBuffer back(static_cast<std::size_t>(kFillPieceBytes));
        while (hashedBytes_ < bytesWritten_) {
            const uint64_t size = std::min<uint64_t>(bytesWritten_ - hashedBytes_, kFillPieceBytes);
            const std::span<uint8_t> data = back.bytes().first(static_cast<std::size_t>(size));
            if (!target_.seek(hashedBytes_) || target_.read(data) != data.size() ||
                !config_.hash->update(data)) {
                hashBroken_ = true;
                return;
            }
            hashedBytes_ += size;
        }
        hashReadBackDone_ = true;
    }

    void report(TransferResult& result) const {
        result.blocksNotWritten = blocksNotWritten_;
        result.bytesWritten = bytesWritten_;
        const bool broken = hashBroken_ || (hashStopped_ && !hashReadBackDone_) ||
                            (config_.hashed == HashedBytes::Written && writesBrokeHash_);
        if (config_.hash != nullptr && !broken) result.hashedBytes = hashedBytes_;
    }

  private:
    // What the writer and the hash stage do with each block of the loop, on their threads.
    PieceWork pieceWork() {
        PieceWork work;
        work.write = [this](PieceOrder& order, std::span<const uint8_t> data) {
            writeBlock(order, data);
            saveMapWhenDue();
        };
        // Only where a failed piece can be written again block by block to count it exactly.
        if (target_.seekOnlySetsPosition()) {
            work.writeRun = [this](std::span<PieceOrder> orders, std::span<const uint8_t> data) {
                writeRun(orders, data);
                saveMapWhenDue();
            };
        }
        if (config_.hash != nullptr) {
            work.hash = [this](const PieceOrder& order, std::span<const uint8_t> data) {
                hashBlock(order, data);
            };
        }
        return work;
    }

    void writeBlock(PieceOrder& order, std::span<const uint8_t> data) {
        const int64_t offset = order.index * blockBytes_;
        const auto bytes = static_cast<int64_t>(data.size());
        if (!order.readOk) recordUnread(order, offset, bytes);
        if (order.write) {
            order.written = writePiece(offset, data);
            if (!order.written) writesBrokeHash_ = true;
            if (order.readOk) recordCopied(offset, bytes, order.written);
        }
        if (order.flushAfter && !flushTarget()) writesBrokeHash_ = true;
    }

    // Consecutive blocks as one write; when it is not written in full, block by block again, so
    // that exactly the blocks that fail are counted.
    void writeRun(std::span<PieceOrder> orders, std::span<const uint8_t> data) {
        const auto block = static_cast<std::size_t>(blockBytes_);
        if (config_.readOnly) {  // nothing is written, and the target may be the source's handle
            for (std::size_t i = 0; i < orders.size(); ++i)
                writeBlock(orders[i], data.subspan(i * block, block));
            return;
        }
        const int64_t offset = orders.front().index * blockBytes_;
        const bool whole =
            target_.seek(static_cast<uint64_t>(offset)) && target_.write(data) == data.size();
        if (!whole) {
            for (std::size_t i = 0; i < orders.size(); ++i)
                writeBlock(orders[i], data.subspan(i * block, block));
            return;
        }
        bytesWritten_ = static_cast<uint64_t>(offset) + data.size();
        // The blocks read in full go into the map as stretches, in the order of the blocks.
        int64_t copiedFrom = -1;
        const auto recordStretch = [&](int64_t end) {
            if (copiedFrom >= 0) recordCopied(copiedFrom, end - copiedFrom, true);
            copiedFrom = -1;
        };
        for (PieceOrder& order : orders) {
            const int64_t at = order.index * blockBytes_;
            order.written = true;
            ++piecesSinceFlush_;
            if (!order.readOk) {
                recordStretch(at);
                recordUnread(order, at, blockBytes_);
            } else if (copiedFrom < 0) {
                copiedFrom = at;
            }
        }
        recordStretch(offset + static_cast<int64_t>(data.size()));
        if (orders.back().flushAfter && !flushTarget()) writesBrokeHash_ = true;
    }

    // A block of the first sweep that was not read: failed (for trimming), or skipped (for the
    // next sweeps).
    void recordUnread(const PieceOrder& order, int64_t offset, int64_t bytes) {
        if (!order.skipped) {
            record(offset, bytes, BlockOutcome::NotRead);
            return;
        }
        record(offset, bytes, BlockOutcome::NotTried);
        const auto at = static_cast<uint64_t>(offset);
        if (!skippedAreas_.empty() && skippedAreas_.back().endBytes() == at) {
            skippedAreas_.back().sizeBytes += static_cast<uint64_t>(bytes);
        } else {
            skippedAreas_.push_back({at, static_cast<uint64_t>(bytes), AreaStatus::NonTried});
        }
    }

    // Beside the writer: a block the writer then fails to store, or loses at a flush, leaves the
    // hash of the written bytes without a whole stream (writesBrokeHash_).
    void hashBlock(const PieceOrder& order, std::span<const uint8_t> data) {
        const int64_t offset = order.index * blockBytes_;
        hashRead(offset, data, order.readOk);
        // A rescue may yet put data where a block was filled.
        if (order.write) hashWritten(offset, data, !(order.fill && rescuing()));
    }

    // The remainder once it was read: its decisions, off the caller's thread.
    void restPiece(int64_t offset, int64_t bytes, int64_t arrived, TransferResult& result) {
        if (arrived == bytes) {
            hashRead(offset, piece(bytes), true);
            const bool written = writePiece(offset, piece(bytes));
            hashWritten(offset, piece(bytes), written);
            recordCopied(offset, bytes, written);
            return;
        }
        ++result.blocksNotRead;
        record(offset, bytes, BlockOutcome::NotRead);
        hashRead(offset, piece(bytes), false);
        if (config_.unreadableBlock == UnreadableBlock::KeepUntilRescued) return;
        if (config_.unreadableRest == UnreadableRest::WriteWhatArrived) {
            hashWritten(offset, piece(arrived), writePiece(offset, piece(arrived)));
            return;
        }
        result.lastErrorBlock = result.plan.blocks + 1;
        std::fill_n(buffer_.bytes().begin(), bytes, kUnreadableFill);
        const bool written = writePiece(offset, piece(bytes));
        hashWritten(offset, piece(bytes), written && !rescuing());
    }

    // What the loop does with a block not read in full.
    void unreadBlock(PieceOrder& order, int64_t k, TransferResult& result) {
        if (order.skipped && result.aborted) {  // not read because of the abort: nothing failed
            order.write = false;
            return;
        }
        if (!order.skipped) {
            ++result.blocksNotRead;
            result.lastErrorBlock = k;
            failedBytes_ += blockBytes_;
        }
        switch (config_.unreadableBlock) {
            case UnreadableBlock::ShowAndKeepOld:
                messages_.show(kBlockReadErrorBox, MsgIcon::Error);
                order.write = false;
                break;
            case UnreadableBlock::FillAndCount:
                order.fill = true;
                break;
            case UnreadableBlock::KeepUntilRescued:
                order.write = false;
                break;
        }
    }

    // While the first sweep waits for a read: once it met a bad area, or a read takes long, the
    // view hears how the rescue goes.
    void idleInFirstSweep(const BlockPipeline& pipeline) {
        view_.idle();
        lastGoodRead_ = pipeline.lastGoodRead();
        if (!rescuing()) return;
        const auto now = std::chrono::steady_clock::now();
        const auto sinceGood =
            std::chrono::duration_cast<std::chrono::seconds>(now - lastGoodRead_);
        if ((failedBytes_ == 0 && sinceGood.count() < 2) ||
            now - lastProgressShown_ < std::chrono::milliseconds(200))
            return;
        lastProgressShown_ = now;
        RescueProgress progress;
        progress.badBytes = static_cast<uint64_t>(failedBytes_);
        progress.secondsSinceGoodRead = sinceGood.count();
        view_.rescueProgress(progress);
    }

    std::optional<RescueProgress> publishedProgress() {
        const std::lock_guard lock(progressMutex_);
        return progress_;
    }

    // 0xF6 over bytes at `offset` of an image or copy, so that what is not read reads as such.
    void fillUnreadable(uint64_t offset, uint64_t bytes) {
        AlignedBuffer fill(static_cast<std::size_t>(std::min<uint64_t>(bytes, kFillPieceBytes)));
        std::fill(fill.bytes().begin(), fill.bytes().end(), kUnreadableFill);
        for (uint64_t done = 0; done < bytes;) {
            const uint64_t size = std::min<uint64_t>(bytes - done, fill.bytes().size());
            writePiece(static_cast<int64_t>(offset + done),
                       fill.bytes().first(static_cast<std::size_t>(size)));
            done += size;
        }
    }

    // The read/write test after its rescue: only the sectors that stayed unreadable get 0xF6.
    void fillBadSectors() {
        for (const MapArea& area : map_->map().areas) {
            if (area.status == AreaStatus::BadSector)
                fillUnreadable(area.positionBytes, area.sizeBytes);
        }
    }

    // After a flush that followed new findings, at most once per interval (or now).
    void saveMapWhenDue(bool now = false) {
        if (!config_.saveMap) return;
        const auto time = std::chrono::steady_clock::now();
        if (!now && time - lastMapSave_ < config_.mapSaveInterval) return;
        lastMapSave_ = time;
        if (!flushTarget()) writesBrokeHash_ = true;
        config_.saveMap(map_->map());
    }

    // A device that takes writes into its cache may report their loss only here. Every piece
    // written since the last flush that succeeded is then counted as lost, and at least one: the
    // count must never make a lossy run look smaller, or clean. False when the flush failed.
    bool flushTarget() {
        if (config_.readOnly) {
            source_.flush();
            return true;
        }
        const bool flushed = target_.flush();
        if (!flushed) {
            blocksNotWritten_ += std::max<int64_t>(piecesSinceFlush_, 1);
            for (const auto& [offset, bytes] : copiedSinceFlush_)
                record(offset, bytes, BlockOutcome::NotWritten);
        }
        piecesSinceFlush_ = 0;
        copiedSinceFlush_.clear();
        return flushed;
    }

    std::span<uint8_t> piece(int64_t bytes) {
        return buffer_.bytes().first(static_cast<std::size_t>(bytes));
    }

    // Into the buffer; a seek that fails leaves the position anywhere: nothing is read from there.
    int64_t read(int64_t offset, int64_t bytes) {
        if (!source_.seek(static_cast<uint64_t>(offset))) return 0;
        return static_cast<int64_t>(source_.read(piece(bytes)));
    }

    // A piece not written in full, or whose place could not be reached, is counted.
    bool writePiece(int64_t offset, std::span<const uint8_t> data) {
        if (config_.readOnly) return true;
        bytesWritten_ = std::max(bytesWritten_, static_cast<uint64_t>(offset) + data.size());
        if (!target_.seek(static_cast<uint64_t>(offset))) {
            ++blocksNotWritten_;
            return false;
        }
        const bool whole = target_.write(data) == data.size();
        if (!whole) {
            ++blocksNotWritten_;
        } else {
            ++piecesSinceFlush_;
        }
        return whole;
    }

    // A piece that was read in full goes into the map as read, or as not written.
    void recordCopied(int64_t offset, int64_t bytes, bool written) {
        record(offset, bytes, written ? BlockOutcome::Read : BlockOutcome::NotWritten);
        if (written) copiedSinceFlush_.emplace_back(offset, bytes);
    }

    void record(int64_t offset, int64_t bytes, BlockOutcome outcome) {
        map_->record(static_cast<uint64_t>(offset), static_cast<uint64_t>(bytes), outcome);
    }

    // Bytes that belong at `offset` of the hashed stream; a piece that is not whole, or not where
    // the stream has got to, leaves the hash without a whole stream.
    void hashPiece(int64_t offset, std::span<const uint8_t> data, bool whole) {
        if (config_.hash == nullptr || hashBroken_ || hashStopped_) return;
        if (!whole || static_cast<uint64_t>(offset) != hashedBytes_) {
            // A rescue's hash takes the rest from the target at the end (hashReadBack).
            if (rescuing()) {
                hashStopped_ = true;
            } else {
                hashBroken_ = true;
            }
            return;
        }
        if (!config_.hash->update(data)) hashBroken_ = true;
        hashedBytes_ += data.size();
    }
    void hashRead(int64_t offset, std::span<const uint8_t> data, bool whole) {
        if (config_.hashed == HashedBytes::Read) hashPiece(offset, data, whole);
    }
    void hashWritten(int64_t offset, std::span<const uint8_t> data, bool whole) {
        if (config_.hashed == HashedBytes::Written) hashPiece(offset, data, whole);
    }

    const TransferConfig& config_;
    DeviceHandle& source_;
    DeviceHandle& target_;
    OperationView& view_;
    Messages& messages_;
    AlignedBuffer buffer_;  // one block, for the pieces after the loop
    const int64_t blockBytes_;
    MapRecorder ownMap_;  // when the caller keeps none
    MapRecorder* map_;
    // The caller's thread's, during the first sweep: what failed, and what the view was told.
    int64_t failedBytes_ = 0;
    std::chrono::steady_clock::time_point lastGoodRead_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastProgressShown_{};
    // The passes' latest progress, for the caller's thread.
    std::mutex progressMutex_;
    std::optional<RescueProgress> progress_;
    // The writer's: what the first sweep skipped, for the next sweeps.
    std::vector<MapArea> skippedAreas_;
    // The writer's, then the passes': when the map was last saved.
    std::chrono::steady_clock::time_point lastMapSave_;
    // The writer's: where its writes end, and what failed.
    uint64_t bytesWritten_ = 0;
    int64_t blocksNotWritten_ = 0;
    int64_t piecesSinceFlush_ = 0;  // written in full since the last successful flush
    // The pieces recorded as read since then: a failed flush takes them back.
    std::vector<std::pair<int64_t, int64_t>> copiedSinceFlush_;
    // Set by the writer, read once the stages have ended.
    std::atomic<bool> writesBrokeHash_ = false;
    // The hash stage's.
    uint64_t hashedBytes_ = 0;
    bool hashBroken_ = false;
    bool hashStopped_ = false;  // a rescue's: the rest is read back from the target
    bool hashReadBackDone_ = false;
};

}  // namespace

TransferPlan planTransfer(int64_t sectors, int64_t blockSectors) {
    sectors = std::max<int64_t>(sectors, 0);
    blockSectors = std::max<int64_t>(blockSectors, 1);
    return {sectors, sectors / blockSectors, sectors % blockSectors, blockSectors};
}

namespace {

// From the "sectors" line to the closing flush; false when a first block that gave nothing ended
// the run.
bool runSteps(const TransferConfig& config, Transfer& transfer, TransferResult& result,
              OperationView& view) {
    view.log(config.sectorsLabel + std::to_string(result.plan.sectors));
    for (const std::string& line : config.linesBeforeBlockCount) view.log(line);
    view.log(config.blocksLabel + std::to_string(result.plan.blocks));
    // A run of no whole block (only a remainder, or nothing) shows as one step, never as a bar
    // without a maximum.
    const bool restOnly = result.plan.blocks == 0;
    view.setProgressMax(restOnly ? 1 : result.plan.blocks);
    view.pump();
    view.status(config.runningStatus);

    if (config.resumed && transfer.rescuing()) {
        transfer.resume();
    } else {
        transfer.blocks(result);
        if (result.firstBlockEmpty) return false;
        view.log("count = " + std::to_string(result.countAfterLoop));
        view.log(std::to_string(result.plan.restSectors));
        if (result.plan.restSectors != 0) transfer.rest(result);
    }
    if (restOnly) view.setProgress(1);
    if (transfer.rescuing()) {
        if (!result.aborted) transfer.rescue(result);
        transfer.countUnread(result);
    }
    if (config.appendBootSectorCopy && config.appendBootSectorCopy()) transfer.bootSectorCopy();
    if (config.writeNtfsBackupBootSector) transfer.ntfsBackupBootSector();

    view.log("Flushing cache request sent ... ");
    transfer.close(config.cutTargetToWritten);
    return true;
}

}  // namespace

TransferResult runTransfer(const TransferConfig& config, const TransferPlan& plan,
                           DeviceHandle& source, DeviceHandle& target, OperationView& view,
                           Messages& messages) {
    TransferResult result;
    result.plan = plan;
    Transfer transfer(config, plan, source, target, view, messages);
    // Whatever a stage throws (on its own thread or this one) ends the run as a failed one, with
    // what was recorded so far in the map and both handles closed; it never ends the program.
    try {
        if (!runSteps(config, transfer, result, view)) {
            source.close();
            target.close();
            return result;
        }
    } catch (const std::exception& e) {
        result.failure = e.what();
    } catch (...) {
        result.failure = "an unknown error";
    }
    if (!result.failure.empty()) {
        source.close();
        target.close();
        view.log(kRunStoppedOnError + result.failure);
        messages.show(kRunStoppedOnError + result.failure, MsgIcon::Error);
    }
    transfer.report(result);

    const int64_t b = result.plan.blockSectors;
    if (config.logBlocksNotRead) view.log(countsLine("Blocks not read:", result.blocksNotRead, b));
    if (config.logBlocksNotRead && config.rescue.enabled)
        view.log("Unreadable sectors:" + std::to_string(result.unreadableSectors));
    // Only a run that lost writes says so, so that a healthy run's log stays as it always was.
    if (result.blocksNotWritten > 0)
        view.log(countsLine("Blocks not written:", result.blocksNotWritten, b));
    if (config.logLastErrorBlock)
        view.log("last error block:" + std::to_string(result.lastErrorBlock));
    return result;
}

void reportTransferErrors(const TransferResult& result, bool showReadBox, Messages& messages) {
    if (showReadBox && result.blocksNotRead > 0) messages.show(kReadErrorsBox, MsgIcon::Error);
    if (result.blocksNotWritten > 0) messages.show(kWriteErrorsBox, MsgIcon::Error);
}

}  // namespace sectorama
