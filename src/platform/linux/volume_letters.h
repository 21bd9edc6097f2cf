// SPDX-License-Identifier: GPL-3.0-or-later
// The volumes that get drive letters: every partition, and every disk without partitions,
// lettered from c: in disk and partition order, whether or not its file system is recognised, so
// that a damaged boot sector moves no other letter.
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
    FsIdentity fs;  // empty name and label when none was recognised
};

// Tells the file system on a device; nullopt when there is none.
using FsProbe = std::function<std::optional<FsIdentity>(const BlockDevice&)>;

// Volumes beyond z: get no letter and are left out. An empty probe leaves every fs empty: the
// letters come out the same, only cheaper.
std::vector<Volume> letteredVolumes(const std::filesystem::path& sysBlock,
                                    const std::filesystem::path& dev, const FsProbe& probe);

}  // namespace sectorama
