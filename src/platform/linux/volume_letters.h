// The volumes that get drive letters: partitions, and disks without partitions, that carry a
// recognised file system, lettered from c: in disk and partition order.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/linux/block_devices.h"
#include "platform/linux/fs_names.h"

namespace sectorama {

struct Volume {
    char letter = 0;  // 'c' .. 'z'
    BlockDevice device;
    FsIdentity fs;
};

// Tells the file system on a device; nullopt when there is none.
using FsProbe = std::function<std::optional<FsIdentity>(const BlockDevice&)>;

// Volumes beyond z: get no letter and are left out.
std::vector<Volume> letteredVolumes(const std::filesystem::path& sysBlock,
                                    const std::filesystem::path& dev, const FsProbe& probe);

}  // namespace sectorama
