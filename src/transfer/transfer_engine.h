// The one block loop behind image creation, image restore and disk copy (and the full surface
// test to come): S sectors as whole TransferBlocks plus the remainder in one piece, each piece at
// its own offset on both sides, with the log lines, the abort check and the counts. What differs
// between the operations is a TransferConfig, never a second loop. The devices are read, written
// and hashed on threads of their own (reading ahead), while the loop's decisions, log lines,
// boxes, progress and abort check stay on the caller's thread, block by block, exactly as one
// block at a time would give them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/device_handle.h"
#include "rescue/map_recorder.h"
#include "rescue/sha256.h"
#include "views/messages.h"
#include "views/operation_view.h"

namespace sectorama {

inline constexpr int64_t kSectorBytes = 512;
inline constexpr int64_t kBlockSectors = 64;
inline constexpr int64_t kTransferBlockBytes = kSectorBytes * kBlockSectors;  // 32,768
inline constexpr uint8_t kUnreadableFill = 0xF6;
// 64 MiB between flushes of the target.
inline constexpr int64_t kFlushIntervalBlocks = 2048;

inline constexpr const char* kReadErrorsBox =
    "One or more errors occurred while reading the drive! ";
inline constexpr const char* kWriteErrorsBox = "One or more errors occurred while writing! ";
inline constexpr const char* kBlockReadErrorBox = "An error occurred while reading the drive!";

// How S sectors split: `blocks` full TransferBlocks, then `restSectors` (0 to 63) in one piece.
struct TransferPlan {
    int64_t sectors = 0;
    int64_t blocks = 0;
    int64_t restSectors = 0;
    int64_t restBytes() const { return restSectors * kSectorBytes; }
};

// A negative count plans nothing.
TransferPlan planTransfer(int64_t sectors);

// Which bytes a run's hash takes, in the order of their places from the start: the target's as they
// are written (an image file's checksum), or the source's as they are read (a restore checking
// the image it reads).
enum class HashedBytes { Written, Read };

// What the loop does with a block that could not be read in full.
enum class UnreadableBlock {
    FillAndCount,    // write 32,768 bytes of 0xF6 in its place (creation, disk copy)
    ShowAndKeepOld,  // show kBlockReadErrorBox, write nothing there (restore)
};

// What the remainder writes after a short read.
enum class UnreadableRest {
    FillAndCount,      // r x 512 bytes of 0xF6, counted, last error block = n + 1
    WriteWhatArrived,  // the bytes that arrived (restore)
};

struct TransferConfig {
    const char* sectorsLabel = "Number of sectors to image: ";  // "sectors to read:" on restore
    const char* blocksLabel = "Blocks to read:";                // "blocks to read:" on restore
    const char* runningStatus = "";                             // "Creating image file ... " ...
    UnreadableBlock unreadableBlock = UnreadableBlock::FillAndCount;
    UnreadableRest unreadableRest = UnreadableRest::FillAndCount;
    bool logBlocksNotRead = true;
    bool logLastErrorBlock = false;
    // Image files only: a longer old file is cut to what this run wrote.
    bool cutTargetToWritten = false;
    // The target is flushed after every this many blocks (0 = only at the end), so that a device
    // that reports lost writes only when flushed does so near where they happened.
    int64_t flushIntervalBlocks = kFlushIntervalBlocks;
    // Asked once, after the remainder: true appends a copy of the source's sector 0 (a complete
    // NTFS image). Empty = never.
    std::function<bool()> appendBootSectorCopy;
    // After the remainder: when the source's sector 0 is an NTFS boot sector, a copy of it goes to
    // the sector after the file system it states, where NTFS keeps its backup boot sector (a
    // truncated image does not carry it, and the target's old one describes another volume).
    bool writeNtfsBackupBootSector = false;
    // Optional, not owned: the run records what became of each piece of the source (read, not
    // read, read but not written; pieces after an abort stay never tried), for its rescue map.
    MapRecorder* map = nullptr;
    // Optional, not owned: takes the bytes `hashed` names while they run on from offset 0 without
    // a gap; TransferResult::hashedBytes says how far that went.
    Sha256* hash = nullptr;
    HashedBytes hashed = HashedBytes::Written;
};

struct TransferResult {
    TransferPlan plan;
    int64_t countAfterLoop = 0;    // the block counter after the loop, as logged by "count = "
    int64_t blocksCopied = 0;      // blocks whose turn came (fewer than plan.blocks after an abort)
    int64_t blocksNotRead = 0;     // including a short remainder
    int64_t blocksNotWritten = 0;  // including a failed flush or cut, each counted as one
    int64_t lastErrorBlock = 0;
    bool aborted = false;
    uint64_t bytesWritten = 0;  // where the run's writes end on the target
    // How many bytes from offset 0 the hash took; nullopt when a piece could not be read or
    // written in full, or came out of order, so that the hash covers no whole stream.
    std::optional<uint64_t> hashedBytes;
    bool clean() const { return blocksNotRead == 0 && blocksNotWritten == 0; }
};

// Runs the loop from the "sectors" line to the closing lines over `plan`. Both handles must be
// open; the run closes them (source first) before the counts are logged, whoever owns them. Shows
// only the per-block box of ShowAndKeepOld; the closing boxes are the caller's
// (reportTransferErrors).
TransferResult runTransfer(const TransferConfig& config, const TransferPlan& plan,
                           DeviceHandle& source, DeviceHandle& target, OperationView& view,
                           Messages& messages);

// The boxes that end a run: the read box when blocks were not read (unless the run reported them
// block by block), then the write box when blocks were not written.
void reportTransferErrors(const TransferResult& result, bool showReadBox, Messages& messages);

}  // namespace sectorama
