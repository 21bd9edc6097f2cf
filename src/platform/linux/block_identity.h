// SPDX-License-Identifier: GPL-3.0-or-later
// Block devices as identities: what a choice resolves to, and the open that holds a run to it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_handle.h"
#include "platform/linux/block_devices.h"

namespace sectorama {

struct SysPaths {
    std::filesystem::path sysBlock;
    std::filesystem::path dev;
};

// The identity of a disk or partition as sysfs describes it now; `path` is what named it.
DeviceIdentity identityOf(const BlockDevice& device, std::string path);

// The device with the identity's number as it is now, and for a disk its partitions too; empty
// when the number names nothing.
std::vector<BlockDevice> identifiedDevices(const DeviceIdentity& identity, const SysPaths& where);

// Opens the device by its number, after checking that it still has the identity's medium, start
// and size, and checks the size again on the opened descriptor. Refused with the reason otherwise.
OpenResult openIdentifiedBlock(const DeviceIdentity& identity, const OpenRequest& request,
                               const SysPaths& where);

}  // namespace sectorama
