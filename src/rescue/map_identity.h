// SPDX-License-Identifier: GPL-3.0-or-later
// How a map names the device it was read from (or written to), so that a run that carries on from
// an earlier run's map can tell whether that map is of the same device: by medium and extent, not
// by a node name that may change between boots.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace sectorama {

// "disk WD-WCC4E1234567, 1953525168 sectors", or "volume at sector 2048 of disk ..., ... sectors";
// the device's name stands in for a medium nobody could read.
std::string mapDeviceText(const DeviceIdentity& device);

// Why an earlier run's map cannot be carried on by a run that reads `source` (and writes `target`,
// when its field is to be checked) over `sourceBytes`; nullopt when it can.
std::optional<std::string> resumeRefusal(const std::string& mapText, const std::string& source,
                                         const std::string& target, uint64_t sourceBytes,
                                         uint64_t mapBytes);

}  // namespace sectorama
