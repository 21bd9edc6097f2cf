#include "transfer/transfer_configs.h"

namespace sectorama {

TransferConfig imageCreationConfig(std::function<bool()> appendBootSectorCopy) {
    TransferConfig config;
    config.runningStatus = "Creating image file ... ";
    config.logLastErrorBlock = true;
    config.cutTargetToWritten = true;
    config.appendBootSectorCopy = std::move(appendBootSectorCopy);
    return config;
}

TransferConfig imageRestoreConfig() {
    TransferConfig config;
    config.sectorsLabel = "sectors to read:";
    config.blocksLabel = "blocks to read:";
    config.runningStatus = "restoring image file ...";
    config.unreadableBlock = UnreadableBlock::ShowAndKeepOld;
    config.unreadableRest = UnreadableRest::WriteWhatArrived;
    config.logBlocksNotRead = false;
    config.writeNtfsBackupBootSector = true;
    return config;
}

TransferConfig diskCopyConfig() {
    TransferConfig config;
    config.runningStatus = "Copying disk ... ";
    return config;
}

}  // namespace sectorama
