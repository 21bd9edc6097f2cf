// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a device may be written now, and what to tell the user when it may not. A device is in
// use when it could not be locked for exclusive access or when anybody else uses it (mounted,
// held by the kernel or open in another process; for a disk, any of its partitions too). Every
// run that writes to a volume or disk asks before its first write; reading runs only caution.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

// The message that refuses writing to `device` (shown as `shownName`, "d:" or
// "\\.\PhysicalDrive1"), naming who uses it; empty when it may be written. `locked`: whether
// the run's lock attempt succeeded.
std::string writeRefusal(Platform& platform, const DeviceIdentity& device,
                         std::string_view shownName, bool locked);

// The caution for a run that only reads `device`: empty when it is locked and nobody else uses it.
std::string readCaution(Platform& platform, const DeviceIdentity& device,
                        std::string_view shownName, bool locked);

// For a write outside the operation windows' open sequence (the size adjustment after a restore,
// later the boot records and the writing side of a surface test): one lock attempt on the open
// handle, then the same judgement. Shows the refusal and returns false when it must not write.
bool mayWrite(Platform& platform, Messages& messages, DeviceHandle& handle,
              const DeviceIdentity& device, std::string_view shownName);

// A restore must not read its image from the volume it writes: shows the refusal and returns
// false when `file` lies on `device` (or one of its partitions).
bool fileIsOffDevice(Platform& platform, Messages& messages, const DeviceIdentity& device,
                     std::string_view shownName, std::string_view file);

}  // namespace sectorama
