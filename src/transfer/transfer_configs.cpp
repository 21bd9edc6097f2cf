// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/transfer_configs.h"

#include <algorithm>
#include <string>

namespace sectorama {

// Starts from the TransferConfig defaults and sets only what differs. The callback is moved in and
// asked after the blocks whether a boot sector copy is appended.
TransferConfig imageCreationConfig(std::function<bool()> appendBootSectorCopy) {
    TransferConfig config;
    config.runningStatus = "Creating image file ... ";
    config.rescue.enabled = true;
    config.logLastErrorBlock = true;
    // At close, a longer old target is truncated to the bytes written.
    config.cutTargetToWritten = true;
    config.appendBootSectorCopy = std::move(appendBootSectorCopy);
    return config;
}

TransferConfig imageRestoreConfig() {
    TransferConfig config;
    config.sectorsLabel = "sectors to read:";
    config.blocksLabel = "blocks to read:";
    config.runningStatus = "restoring image file ...";
    // Each unreadable block shows an error box and is not written, so the target keeps its old
    // contents there.
    config.unreadableBlock = UnreadableBlock::ShowAndKeepOld;
    config.unreadableRest = UnreadableRest::WriteWhatArrived;
    // The "Blocks not read" line is dropped. "Blocks not written" is still logged whenever it is
    // above zero.
    config.logBlocksNotRead = false;
    config.writeNtfsBackupBootSector = true;
    return config;
}

TransferConfig fullSurfaceTestConfig(bool readWrite, int64_t blockSectors) {
    TransferConfig config;
    config.sectorsLabel = "Number of sectors to read: ";
    config.runningStatus = "Verifying disk ... ";
    config.linesBeforeBlockCount = {
        readWrite ? "Starting read/write test ... " : "Starting read-only test ... ",
        "Block size:" + std::to_string(blockSectors)};
    // Read-only makes writes report success without writing, and flushes go to the source instead.
    config.readOnly = !readWrite;
    config.rescue.enabled = true;
    // Only the sectors that stay unreadable are written as 0xF6; the rest gets what was read.
    if (readWrite) config.unreadableBlock = UnreadableBlock::KeepUntilRescued;
    // A first block that gives nothing at all ends the run before any rest, rescue or close step.
    config.stopWhenFirstBlockEmpty = true;
    // The interval is scaled inversely to the block size so the bytes between flushes stay about
    // the same. Twice kBlockSectors per block flushes every half as many blocks, and the max keeps
    // a zero size from dividing.
    config.flushIntervalBlocks =
        kFlushIntervalBlocks * kBlockSectors / std::max<int64_t>(blockSectors, 1);
    return config;
}

// Only the status text and rescue differ from the defaults.
TransferConfig diskCopyConfig() {
    TransferConfig config;
    config.runningStatus = "Copying disk ... ";
    config.rescue.enabled = true;
    return config;
}

}  // namespace sectorama
