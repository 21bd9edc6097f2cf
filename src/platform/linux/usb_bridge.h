// SPDX-License-Identifier: GPL-3.0-or-later
// Disks behind USB bridges: the bridge's vendor:product from sysfs, and the ATA pass-through forms
// to try on it, in order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/linux/ata_pass_through.h"

namespace sectorama {

struct UsbId {
    uint16_t vendor = 0;
    uint16_t product = 0;
    bool operator==(const UsbId&) const = default;
};

// The USB device the disk's SCSI device hangs under (the first folder above the disk's `device`
// link, resolved, with idVendor and idProduct); nullopt for a disk that is not on USB.
std::optional<UsbId> usbBridgeOf(const std::filesystem::path& diskSysfsDir);

// A bridge known to need a form: it is tried first.
struct KnownBridge {
    UsbId id;
    PassThroughForm form;
};

// The bridges known here to need a particular form. Only entries taken from verified reports
// belong here; none has been verified on these machines yet, so it is empty, and every bridge
// gets the 16-byte form first and the 12-byte form when it refuses that.
std::span<const KnownBridge> knownBridges();

// The forms to try on a disk: a direct disk (SATA through libata) takes the 16-byte form only; a
// USB bridge its known form first, then the other, or the 16-byte form first when it is unknown.
std::vector<PassThroughForm> passThroughForms(std::optional<UsbId> bridge,
                                              std::span<const KnownBridge> known);

}  // namespace sectorama
