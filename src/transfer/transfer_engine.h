// SPDX-License-Identifier: GPL-3.0-or-later
// The one block loop behind image creation, image restore, disk copy and the full surface test:
// S sectors as whole blocks plus the remainder in one piece, each piece at its own offset on both
// sides, with the log lines, the abort check and the counts. What differs between the operations
// is a TransferConfig (and the block size of the plan), never a second loop.
// The devices are read, written and hashed on threads of their own (reading ahead), while the
// loop's decisions, log lines, boxes, progress and abort check stay on the caller's thread, block
// by block, exactly as one block at a time would give them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_handle.h"
#include "rescue/map_recorder.h"
#include "rescue/sha256.h"
#include "transfer/rescue_passes.h"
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
// Before what a failure that ended a run (a stage that threw) says.
inline constexpr const char* kRunStoppedOnError = "The run stopped on an error: ";

// How S sectors split: `blocks` full blocks of `blockSectors` (a TransferBlock unless the surface
// test chose another size), then `restSectors` (0 to blockSectors - 1) in one piece.
struct TransferPlan {
    int64_t sectors = 0;
    int64_t blocks = 0;
    int64_t restSectors = 0;
    int64_t blockSectors = kBlockSectors;
    int64_t blockBytes() const { return blockSectors * kSectorBytes; }
    int64_t restBytes() const { return restSectors * kSectorBytes; }
    // Where block k (from 1) starts, and where the remainder starts after `blocksDone` blocks.
    int64_t blockFirstSector(int64_t k) const { return (k - 1) * blockSectors; }
    int64_t restFirstSector(int64_t blocksDone) const { return blocksDone * blockSectors; }
};

// A negative count plans nothing; a block size below 1 counts as 1.
TransferPlan planTransfer(int64_t sectors, int64_t blockSectors = kBlockSectors);

// Which bytes a run's hash takes, in the order of their places from the start: the target's as they
// are written (an image file's checksum), or the source's as they are read (a restore checking
// the image it reads).
enum class HashedBytes { Written, Read };

// What the loop does with a block that could not be read in full.
enum class UnreadableBlock {
    FillAndCount,      // write 32,768 bytes of 0xF6 in its place (creation, disk copy); a rescue
                       // then puts every sector it reads there after all in its place
    ShowAndKeepOld,    // show kBlockReadErrorBox, write nothing there (restore)
    KeepUntilRescued,  // write nothing there until the rescue is over; then each sector it read
                       // is written back and each one that stayed unreadable gets 0xF6 (the
                       // read/write surface test: a drive reallocates a sector when written)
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
    // Lines logged between the sectors line and the blocks line (the surface test's mode and
    // block size).
    std::vector<std::string> linesBeforeBlockCount;
    // Reads only: nothing is written or flushed on the target, which may be the source itself.
    bool readOnly = false;
    // A first block of which no byte arrives ends the run there (the surface test): nothing more
    // is read, written or logged, both handles are closed and the result says so.
    bool stopWhenFirstBlockEmpty = false;
    // Optional, not owned: the run records what became of each piece of the source (read, not
    // read, read but not written; pieces after an abort stay never tried), for its rescue map.
    MapRecorder* map = nullptr;
    // Optional, not owned: takes the bytes `hashed` names while they run on from offset 0 without
    // a gap; TransferResult::hashedBytes says how far that went.
    Sha256* hash = nullptr;
    HashedBytes hashed = HashedBytes::Written;
    // Failed reads followed up down to the device's sector. Needs a run that writes each block
    // where it was read (not the restore).
    RescueOptions rescue;
    // The map (`map`) is an earlier run's of the same source, whose target already holds what it
    // marks as done: only what it leaves is read, and the first sweep is not made again.
    bool resumed = false;
    // Called on the run's threads with the map, right after a flush of the target that followed
    // new findings, at most once per mapSaveInterval: a run killed at any time leaves a map that
    // says what the target holds. Empty: the caller writes the map after the run only.
    std::function<void(const RescueMap&)> saveMap;
    std::chrono::milliseconds mapSaveInterval{30000};
};

struct TransferResult {
    TransferPlan plan;
    int64_t countAfterLoop = 0;    // the block counter after the loop, as logged by "count = "
    int64_t blocksCopied = 0;      // blocks whose turn came (fewer than plan.blocks after an abort)
    int64_t blocksNotRead = 0;     // including a short remainder
    int64_t blocksNotWritten = 0;  // including a failed flush or cut, each counted as one
    int64_t lastErrorBlock = 0;
    int64_t unreadableSectors = 0;  // a rescue's: 512-byte sectors tried and not read
    bool aborted = false;
    bool firstBlockEmpty = false;  // stopWhenFirstBlockEmpty ended the run
    std::string failure;           // what ended the run on an error; empty when none did
    uint64_t bytesWritten = 0;     // where the run's writes end on the target
    // How many bytes from offset 0 the hash took; nullopt when a piece could not be read or
    // written in full, or came out of order, so that the hash covers no whole stream.
    std::optional<uint64_t> hashedBytes;
    bool clean() const { return blocksNotRead == 0 && blocksNotWritten == 0 && failure.empty(); }
    // The run went to its end and found sectors it could not read: what its map leaves unread is
    // unreadable, not merely not reached.
    bool foundUnreadable() const {
        return !aborted && failure.empty() && (unreadableSectors > 0 || blocksNotRead > 0);
    }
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
