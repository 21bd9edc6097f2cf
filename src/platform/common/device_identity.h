// SPDX-License-Identifier: GPL-3.0-or-later
// Texts and results shared by the backends when an identity is opened or judged.
#pragma once

#include <optional>
#include <string>

#include "platform/device_handle.h"

namespace sectorama {

// How a device reads in a message: "\\.\d: (/dev/sdb1)", or the device alone when no path named it.
std::string deviceName(const DeviceIdentity& device);

// Why the device `chosen` can no longer be opened: it is gone (`now` empty) or `now` is another
// device, extent or medium. Names both so that the user sees what changed.
std::string identityMismatch(const DeviceIdentity& chosen,
                             const std::optional<DeviceIdentity>& now);

// An open refused for a reason the error code does not tell.
OpenResult refusedOpen(int code, std::string problem);

}  // namespace sectorama
