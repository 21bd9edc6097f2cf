// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/open_for_operation.h"

#include "device/device_in_use.h"
#include "device/volume_lock.h"

namespace sectorama {

namespace {

// A mode counts as writing only when its table row asks for generic write access, so modeQuery and
// modeSmartLegacy, which ask for no access, are treated as reading.
bool writes(OpenMode mode) {
    return (openModeRow(mode).request.desiredAccess & kGenericWrite) != 0;
}

}  // namespace

std::optional<DeviceIdentity> resolveForOperation(Platform& platform, Messages& messages,
                                                  std::string_view path) {
    // The identity is taken once, so the overload below opens that very device rather than
    // whatever the path names later.
    std::optional<DeviceIdentity> device = platform.identify(path);
    if (!device) messages.show(kErrorOpeningDrive, MsgIcon::Error);
    return device;
}

OperationOpen openForOperation(Platform& platform, Messages& messages, OperationView& view,
                               const DeviceIdentity& device, std::string_view shownName,
                               OpenMode mode) {
    // The open goes by identity, not by path. When it fails, the open's own problem text is shown
    // if it has one, and the standard text otherwise.
    OpenResult opened = openDevice(platform, device, mode);
    if (!opened.ok()) {
        messages.show(openFailureText(opened, kErrorOpeningDrive), MsgIcon::Error);
        return {OpenOutcome::Failed, nullptr};
    }
    // The handle is moved out of the result, so this function alone decides whether it goes to the
    // caller or is closed.
    HandlePtr handle = std::move(opened.handle);
    view.log("Opened_Disk_Handle for Drive " + std::string(shownName) + " = Success ...");
    view.status("Try locking drive for exclusive access ... ");
    view.pump();
    // A failed lock does not stop anything here. For a mode that only reads, it just shapes the
    // caution. For a mode that writes, it is handed to writeRefusal, which decides.
    const bool locked = lockVolume(platform, *handle, view);
    if (!writes(mode)) {
        if (const std::string caution = readCaution(platform, device, shownName, locked);
            !caution.empty())
            view.warning(caution);
        return {OpenOutcome::Opened, std::move(handle), locked};
    }
    const std::string refusal = writeRefusal(platform, device, shownName, locked);
    if (refusal.empty()) return {OpenOutcome::Opened, std::move(handle), locked};
    // The handle is closed before the message box is shown, so nothing stays open while the
    // refusal is on screen.
    handle->close();
    messages.show(refusal, MsgIcon::Error);
    return {OpenOutcome::Refused, nullptr};
}

OperationOpen openForOperation(Platform& platform, Messages& messages, OperationView& view,
                               std::string_view path, std::string_view shownName, OpenMode mode) {
    const std::optional<DeviceIdentity> device = resolveForOperation(platform, messages, path);
    if (!device) return {OpenOutcome::Failed, nullptr};
    return openForOperation(platform, messages, view, *device, shownName, mode);
}

std::string openFailureText(const OpenResult& failed, const char* standard) {
    return failed.problem.empty() ? std::string(standard) : failed.problem;
}

}  // namespace sectorama
