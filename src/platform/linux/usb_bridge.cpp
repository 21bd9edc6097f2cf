// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/usb_bridge.h"

#include <charconv>
#include <fstream>
#include <string>

namespace sectorama {

namespace {

std::optional<uint16_t> hexFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    // The id must be exactly four characters that all parse as hex, such as "1234" for 0x1234. A
    // missing file, or any other length or character, gives nullopt.
    if (!(in >> text) || text.size() != 4) return std::nullopt;
    uint16_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<UsbId> usbBridgeOf(const std::filesystem::path& diskSysfsDir) {
    std::error_code ec;
    // The link is resolved so that stepping to parent folders climbs the real device hierarchy and
    // not the folder that holds the link.
    std::filesystem::path at = std::filesystem::canonical(diskSysfsDir / "device", ec);
    if (ec) return std::nullopt;
    // Each ancestor is tried up to the root. The first one with both id files is the nearest USB
    // device; a walk that finds none means the disk is not on USB.
    for (; at.has_relative_path() && at != at.parent_path(); at = at.parent_path()) {
        const std::optional<uint16_t> vendor = hexFile(at / "idVendor");
        const std::optional<uint16_t> product = hexFile(at / "idProduct");
        if (vendor && product) return UsbId{*vendor, *product};
    }
    return std::nullopt;
}

std::span<const KnownBridge> knownBridges() {
    return {};
}

std::vector<PassThroughForm> passThroughForms(std::optional<UsbId> bridge,
                                              std::span<const KnownBridge> known) {
    if (!bridge) return {PassThroughForm::Ata16};
    for (const KnownBridge& k : known) {
        // The first entry with this vendor:product decides the order.
        if (k.id != *bridge) continue;
        return k.form == PassThroughForm::Ata12
                   ? std::vector{PassThroughForm::Ata12, PassThroughForm::Ata16}
                   : std::vector{PassThroughForm::Ata16, PassThroughForm::Ata12};
    }
    // A bridge not in the list gets the 16-byte form first and the 12-byte form as its fallback.
    return {PassThroughForm::Ata16, PassThroughForm::Ata12};
}

}  // namespace sectorama
