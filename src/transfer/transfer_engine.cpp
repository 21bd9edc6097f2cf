#include "transfer/transfer_engine.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/volume/ntfs_volume.h"

namespace sectorama {

namespace {

std::string countsLine(const char* label, int64_t count) {
    return label + std::to_string(count) + " (64 sectors/block)";
}

// One run's state: the single buffer, both ends and the counts.
class Transfer {
  public:
    Transfer(const TransferConfig& config, DeviceHandle& source, DeviceHandle& target,
             OperationView& view, Messages& messages)
        : config_(config),
          source_(source),
          target_(target),
          view_(view),
          messages_(messages),
          buffer_(std::make_unique<uint8_t[]>(kTransferBlockBytes)) {}

    void blocks(TransferResult& result) {
        const int64_t n = result.plan.blocks;
        int64_t k = 1;
        for (; k <= n; ++k) {
            if (view_.abortRequested()) {
                k = n;
                result.aborted = true;
            }
            view_.pump();
            if (k > view_.progress()) view_.setProgress(k);
            // The data position is the count of blocks done, not k: after an abort k jumps to n
            // while the next block in line is still the one copied.
            const int64_t offset = result.blocksCopied * kTransferBlockBytes;
            if (!readPiece(offset, kTransferBlockBytes)) {
                ++result.blocksNotRead;
                result.lastErrorBlock = k;
                record(offset, kTransferBlockBytes, BlockOutcome::NotRead);
                if (config_.unreadableBlock == UnreadableBlock::ShowAndKeepOld) {
                    messages_.show(kBlockReadErrorBox, MsgIcon::Error);
                } else {
                    fill(kTransferBlockBytes);
                    writePiece(offset, kTransferBlockBytes, result);
                }
            } else {
                copyPiece(offset, kTransferBlockBytes, result);
            }
            ++result.blocksCopied;
            if (config_.flushIntervalBlocks > 0 &&
                result.blocksCopied % config_.flushIntervalBlocks == 0) {
                flushTarget(result);
            }
        }
        result.countAfterLoop = k;
    }

    void rest(TransferResult& result) {
        const int64_t bytes = result.plan.restBytes();
        const int64_t offset = result.blocksCopied * kTransferBlockBytes;
        view_.log("rest bytes: " + std::to_string(bytes));
        const int64_t arrived = read(offset, bytes);
        view_.log("rest bytes read:" + std::to_string(arrived));
        if (arrived == bytes) {
            copyPiece(offset, bytes, result);
            return;
        }
        ++result.blocksNotRead;
        record(offset, bytes, BlockOutcome::NotRead);
        hashRead(offset, bytes, false);
        if (config_.unreadableRest == UnreadableRest::WriteWhatArrived) {
            writePiece(offset, arrived, result);
            return;
        }
        result.lastErrorBlock = result.plan.blocks + 1;
        fill(bytes);
        writePiece(offset, bytes, result);
    }

    void ntfsBackupBootSector(TransferResult& result) {
        if (read(0, kSectorBytes) != kSectorBytes) return;
        const auto ntfs = ntfsLayout(std::span<const uint8_t>(buffer_.get(), kSectorBytes));
        if (!ntfs) return;
        const int64_t bytes = ntfs->bytesPerSector;
        const uint64_t at = ntfs->totalSectors * ntfs->bytesPerSector;
        const std::optional<uint64_t> targetBytes = target_.size();
        if (!targetBytes || *targetBytes < at + static_cast<uint64_t>(bytes))
            return;  // no room for it
        if (bytes > kSectorBytes && read(0, bytes) != bytes) return;
        const uint64_t end = result.bytesWritten;
        writePiece(static_cast<int64_t>(at), bytes, result);
        result.bytesWritten = std::max(end, result.bytesWritten);
    }

    void bootSectorCopy(TransferResult& result) {
        view_.log("FS_NTFS: adding backup boot sector to image file.");
        const int64_t arrived = read(0, kSectorBytes);
        writePiece(static_cast<int64_t>(result.bytesWritten), arrived, result);
    }

    // A device that takes writes into its cache may report their loss only here. Every piece
    // written since the last flush that succeeded is then counted as lost, and at least one: the
    // count must never make a lossy run look smaller, or clean.
    void flushTarget(TransferResult& result) {
        if (!target_.flush()) {
            result.blocksNotWritten += std::max<int64_t>(piecesSinceFlush_, 1);
            for (const auto& [offset, bytes] : copiedSinceFlush_)
                record(offset, bytes, BlockOutcome::NotWritten);
            if (config_.hashed == HashedBytes::Written) hashBroken_ = true;
        }
        piecesSinceFlush_ = 0;
        copiedSinceFlush_.clear();
    }

    std::optional<uint64_t> hashedBytes() const {
        if (config_.hash == nullptr || hashBroken_) return std::nullopt;
        return hashedBytes_;
    }

  private:
    // A seek that fails leaves the position anywhere: nothing is read from there.
    int64_t read(int64_t offset, int64_t bytes) {
        if (!source_.seek(static_cast<uint64_t>(offset))) return 0;
        return static_cast<int64_t>(source_.read({buffer_.get(), static_cast<std::size_t>(bytes)}));
    }
    bool readPiece(int64_t offset, int64_t bytes) { return read(offset, bytes) == bytes; }
    void fill(int64_t bytes) { std::fill_n(buffer_.get(), bytes, kUnreadableFill); }

    // Writes the buffer's first `bytes` at `offset`; a piece not written in full, or whose place
    // could not be reached, is counted.
    bool writePiece(int64_t offset, int64_t bytes, TransferResult& result) {
        result.bytesWritten = static_cast<uint64_t>(offset + bytes);
        if (!target_.seek(static_cast<uint64_t>(offset))) {
            ++result.blocksNotWritten;
            hashWritten(offset, bytes, false);
            return false;
        }
        const auto written = target_.write({buffer_.get(), static_cast<std::size_t>(bytes)});
        const bool whole = static_cast<int64_t>(written) == bytes;
        if (!whole) {
            ++result.blocksNotWritten;
        } else {
            ++piecesSinceFlush_;
        }
        hashWritten(offset, bytes, whole);
        return whole;
    }

    // A piece read in full: it goes to the target and into the map as read, or as not written.
    void copyPiece(int64_t offset, int64_t bytes, TransferResult& result) {
        hashRead(offset, bytes, true);
        if (writePiece(offset, bytes, result)) {
            record(offset, bytes, BlockOutcome::Read);
            if (config_.map != nullptr) copiedSinceFlush_.emplace_back(offset, bytes);
        } else {
            record(offset, bytes, BlockOutcome::NotWritten);
        }
    }

    void record(int64_t offset, int64_t bytes, BlockOutcome outcome) {
        if (config_.map != nullptr)
            config_.map->record(static_cast<uint64_t>(offset), static_cast<uint64_t>(bytes),
                                outcome);
    }

    // The buffer's first `bytes`, which belong at `offset` of the hashed stream; a piece that is
    // not whole, or not where the stream has got to, leaves the hash without a whole stream.
    void hashPiece(int64_t offset, int64_t bytes, bool whole) {
        if (config_.hash == nullptr || hashBroken_) return;
        if (!whole || static_cast<uint64_t>(offset) != hashedBytes_) {
            hashBroken_ = true;
            return;
        }
        const auto size = static_cast<std::size_t>(bytes);
        if (!config_.hash->update({buffer_.get(), size})) hashBroken_ = true;
        hashedBytes_ += size;
    }
    void hashRead(int64_t offset, int64_t bytes, bool whole) {
        if (config_.hashed == HashedBytes::Read) hashPiece(offset, bytes, whole);
    }
    void hashWritten(int64_t offset, int64_t bytes, bool whole) {
        if (config_.hashed == HashedBytes::Written) hashPiece(offset, bytes, whole);
    }

    const TransferConfig& config_;
    DeviceHandle& source_;
    DeviceHandle& target_;
    OperationView& view_;
    Messages& messages_;
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t piecesSinceFlush_ = 0;  // written in full since the last successful flush
    // The pieces recorded as read since then: a failed flush takes them back.
    std::vector<std::pair<int64_t, int64_t>> copiedSinceFlush_;
    uint64_t hashedBytes_ = 0;
    bool hashBroken_ = false;
};

}  // namespace

TransferPlan planTransfer(int64_t sectors) {
    sectors = std::max<int64_t>(sectors, 0);
    return {sectors, sectors / kBlockSectors, sectors % kBlockSectors};
}

TransferResult runTransfer(const TransferConfig& config, const TransferPlan& plan,
                           DeviceHandle& source, DeviceHandle& target, OperationView& view,
                           Messages& messages) {
    TransferResult result;
    result.plan = plan;
    Transfer transfer(config, source, target, view, messages);

    view.log(config.sectorsLabel + std::to_string(result.plan.sectors));
    view.log(config.blocksLabel + std::to_string(result.plan.blocks));
    view.setProgressMax(result.plan.blocks);
    view.pump();
    view.status(config.runningStatus);

    transfer.blocks(result);
    view.log("count = " + std::to_string(result.countAfterLoop));
    view.log(std::to_string(result.plan.restSectors));
    if (result.plan.restSectors != 0) transfer.rest(result);
    if (config.appendBootSectorCopy && config.appendBootSectorCopy())
        transfer.bootSectorCopy(result);
    if (config.writeNtfsBackupBootSector) transfer.ntfsBackupBootSector(result);

    view.log("Flushing cache request sent ... ");
    if (config.cutTargetToWritten) {
        const auto size = target.size();
        // An uncut stale tail would be restored as part of the image.
        if (size && *size > result.bytesWritten && !target.truncate(result.bytesWritten))
            ++result.blocksNotWritten;
    }
    transfer.flushTarget(result);
    result.hashedBytes = transfer.hashedBytes();
    view.log("Closing file request sent ... ");
    source.close();
    target.close();

    if (config.logBlocksNotRead) view.log(countsLine("Blocks not read:", result.blocksNotRead));
    // Only a run that lost writes says so, so that a healthy run's log stays as it always was.
    if (result.blocksNotWritten > 0)
        view.log(countsLine("Blocks not written:", result.blocksNotWritten));
    if (config.logLastErrorBlock)
        view.log("last error block:" + std::to_string(result.lastErrorBlock));
    return result;
}

void reportTransferErrors(const TransferResult& result, bool showReadBox, Messages& messages) {
    if (showReadBox && result.blocksNotRead > 0) messages.show(kReadErrorsBox, MsgIcon::Error);
    if (result.blocksNotWritten > 0) messages.show(kWriteErrorsBox, MsgIcon::Error);
}

}  // namespace sectorama
