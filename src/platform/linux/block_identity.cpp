// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/block_identity.h"

#include <sys/sysmacros.h>

#include "platform/common/device_identity.h"
#include "platform/linux/device_open.h"

namespace sectorama {

namespace {

// This is the unit of sectorCount and firstSector in an identity, whatever the disk's logical
// block size.
constexpr uint64_t kSectorBytes = 512;

std::optional<BlockDevice> deviceNow(const DeviceIdentity& identity, const SysPaths& where) {
    // Device number 0 is treated as no device, so such an identity resolves to nothing.
    if (identity.deviceNumber == 0) return std::nullopt;
    const auto number = static_cast<dev_t>(identity.deviceNumber);
    return blockDeviceByNumber(where.sysBlock, where.dev, major(number), minor(number));
}

}  // namespace

DeviceIdentity identityOf(const BlockDevice& device, std::string path) {
    DeviceIdentity identity;
    identity.path = std::move(path);
    identity.device = device.node.string();
    identity.wholeDisk = device.partition == 0;
    // major and minor are packed into a dev_t, which deviceNow splits back apart.
    identity.deviceNumber = makedev(device.major, device.minor);
    identity.firstSector = device.firstSector;
    // sysfs sizes are whole 512-byte units, so this division loses nothing.
    identity.sectorCount = device.sizeBytes / kSectorBytes;
    identity.medium = device.medium;
    identity.model = device.model;
    return identity;
}

std::vector<BlockDevice> identifiedDevices(const DeviceIdentity& identity, const SysPaths& where) {
    std::optional<BlockDevice> device = deviceNow(identity, where);
    if (!device) return {};
    std::vector<BlockDevice> devices;
    // A disk comes first, followed by its partitions in number order; a partition yields only
    // itself.
    if (device->partition == 0) devices = partitionsOf(*device, where.dev);
    devices.insert(devices.begin(), std::move(*device));
    return devices;
}

OpenResult openIdentifiedBlock(const DeviceIdentity& identity, const OpenRequest& request,
                               const SysPaths& where) {
    const std::optional<BlockDevice> device = deviceNow(identity, where);
    if (!device) return refusedOpen(ENODEV, identityMismatch(identity, std::nullopt));
    // The current device is described under the same path, so sameDevice compares what sysfs shows
    // now with what was chosen.
    const DeviceIdentity now = identityOf(*device, identity.path);
    if (!now.sameDevice(identity)) return refusedOpen(ENODEV, identityMismatch(identity, now));
    OpenResult opened = openBlockDevice(*device, request);
    if (!opened.ok()) return opened;
    // The partition table may have changed between the look and the open.
    if (opened.handle->size() != identity.sectorCount * kSectorBytes) {
        DeviceIdentity changed = now;
        // The report shows the size that was found, or 0 when the handle gave none.
        changed.sectorCount = opened.handle->size().value_or(0) / kSectorBytes;
        return refusedOpen(ENODEV, identityMismatch(identity, changed));
    }
    return opened;
}

}  // namespace sectorama
