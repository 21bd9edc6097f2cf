// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/device_identity.h"

namespace sectorama {

namespace {

std::string extentText(const DeviceIdentity& d) {
    // Example: firstSector 2048 and sectorCount 1000 read "sectors 2048 to 3047 of its disk".
    std::string text = d.wholeDisk
                           ? "a disk of " + std::to_string(d.sectorCount) + " sectors"
                           : "sectors " + std::to_string(d.firstSector) + " to " +
                                 std::to_string(d.firstSector + d.sectorCount - 1) + " of its disk";
    if (!d.medium.empty()) text += " (medium " + d.medium + ")";
    return text;
}

}  // namespace

std::string deviceName(const DeviceIdentity& device) {
    if (device.path.empty()) return device.device;
    return device.path + " (" + device.device + ")";
}

std::string identityMismatch(const DeviceIdentity& chosen,
                             const std::optional<DeviceIdentity>& now) {
    const std::string tail = " Nothing was opened; choose the drive again.";
    if (!now) return deviceName(chosen) + " is no longer there." + tail;
    std::string was = extentText(chosen);
    std::string is = extentText(*now);
    // The device names are added only when they differ; otherwise the extents alone show the
    // change.
    if (now->device != chosen.device) {
        was = chosen.device + ", " + was;
        is = now->device + ", " + is;
    }
    return deviceName(chosen) + " is no longer the device that was chosen: it was " + was +
           ", it is now " + is + "." + tail;
}

OpenResult refusedOpen(int code, std::string problem) {
    // No handle, with the given code and the text that explains it.
    return {nullptr, OsError{code}, std::move(problem)};
}

}  // namespace sectorama
