// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/volume_letters.h"

namespace sectorama {

// Letters are handed out in the order disks and partitions are visited, starting at c:, so a
// volume's letter depends only on how many volumes came before it.
std::vector<Volume> letteredVolumes(const std::filesystem::path& sysBlock,
                                    const std::filesystem::path& dev, const FsProbe& probe) {
    std::vector<Volume> volumes;
    char next = 'c';
    for (BlockDevice& disk : physicalDisks(sysBlock, dev)) {
        std::vector<BlockDevice> candidates = partitionsOf(disk, dev);
        // A disk without partitions takes a letter itself; it is moved out because the disk is not
        // used again in this pass.
        if (candidates.empty()) candidates.push_back(std::move(disk));
        for (BlockDevice& device : candidates) {
            // Once z: is given, the rest are left out, so at most 24 volumes come back.
            if (next > 'z') return volumes;
            // With no probe, or a probe that finds nothing, fs is empty, but the letter is still
            // used up, so an unrecognised volume shifts no later letter.
            FsIdentity fs = probe ? probe(device).value_or(FsIdentity{}) : FsIdentity{};
            volumes.push_back({next++, std::move(device), std::move(fs)});
        }
    }
    return volumes;
}

}  // namespace sectorama
