// SPDX-License-Identifier: GPL-3.0-or-later
// CreateFile's access, share and creation values carried out with open(2).
#pragma once

#include <filesystem>

#include "platform/device_handle.h"
#include "platform/linux/block_devices.h"

namespace sectorama {

// Opens a disk or partition. Never creates or truncates anything; CREATE_NEW fails with EEXIST.
// Without data access no descriptor is opened: the handle answers size and geometry from
// sysfs, so that disks can be counted without read permission on their nodes.
OpenResult openBlockDevice(const BlockDevice& device, const OpenRequest& request);

// Opens a host path: a block device node as a device (found in sysfs through sysBlock, opened by
// the path given), anything else as a host file with the program's sharing and creation rules.
OpenResult openHostPath(const std::filesystem::path& path, const OpenRequest& request,
                        const std::filesystem::path& sysBlock, const std::filesystem::path& dev);

}  // namespace sectorama
