// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/device_in_use.h"

#include <vector>

namespace sectorama {

namespace {

std::string named(const DeviceIdentity& device, std::string_view shownName) {
    return std::string(shownName) + " (" + device.device + ")";
}

std::string lines(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (const std::string& text : texts) out += (out.empty() ? "" : std::string(separator)) + text;
    return out;
}

}  // namespace

std::string writeRefusal(Platform& platform, const DeviceIdentity& device,
                         std::string_view shownName, bool locked) {
    const std::vector<std::string> users = platform.deviceUsers(device);
    if (locked && users.empty()) return {};
    const std::string what = !locked && !users.empty()
                                 ? " could not be locked for exclusive access and is in use."
                             : !locked ? " could not be locked for exclusive access."
                                       : " is in use.";
    std::string text = named(device, shownName) + what + " Nothing was written to it.\r\n";
    if (!users.empty()) text += lines(users, "\r\n") + "\r\n";
    return text + (users.empty() ? "Close the programs that use it, then try again."
                                 : "Unmount it or end the programs that use it, then try again.");
}

std::string readCaution(Platform& platform, const DeviceIdentity& device,
                        std::string_view shownName, bool locked) {
    const std::vector<std::string> users = platform.deviceUsers(device);
    if (locked && users.empty()) return {};
    std::string text = named(device, shownName);
    if (!locked) text += " could not be locked for exclusive access";
    if (!users.empty())
        text += std::string(locked ? "" : " and") + " is in use (" + lines(users, "; ") + ")";
    return text +
           ": what is read from it may change meanwhile, so the image or copy may be inconsistent.";
}

bool mayWrite(Platform& platform, Messages& messages, DeviceHandle& handle,
              const DeviceIdentity& device, std::string_view shownName) {
    const std::string refusal = writeRefusal(platform, device, shownName, handle.lock());
    if (refusal.empty()) return true;
    messages.show(refusal, MsgIcon::Error);
    return false;
}

bool fileIsOffDevice(Platform& platform, Messages& messages, const DeviceIdentity& device,
                     std::string_view shownName, std::string_view file) {
    if (file.empty() || !platform.holdsFile(device, file)) return true;
    messages.show(
        "The image file " + std::string(file) + " lies on " + named(device, shownName) +
            ", the volume it would be restored onto: the restore would overwrite the image while "
            "reading it. Nothing was written. Move the image to another volume first.",
        MsgIcon::Error);
    return false;
}

}  // namespace sectorama
