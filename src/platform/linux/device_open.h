// CreateFile's access, share and creation values carried out with open(2).
#pragma once

#include <filesystem>

#include "platform/device_handle.h"
#include "platform/linux/block_devices.h"

namespace sectorama {

// Opens a disk or partition found in sysfs. Never creates or truncates anything. Without data
// access no descriptor is opened: the handle answers size and geometry from sysfs, so that disks
// can be counted without read permission on their nodes.
OpenResult openBlockDevice(const BlockDevice& device, const OpenRequest& request);

// Opens a host path. Share mode 0 takes an exclusive flock, any other share mode a shared one,
// both without waiting, so that conflicting opens fail with EBUSY as sharing violations do.
// An existing file is never truncated. A block device node opened this way finds its removable
// flag through sysBlock.
OpenResult openHostPath(const std::filesystem::path& path, const OpenRequest& request,
                        const std::filesystem::path& sysBlock);

}  // namespace sectorama
