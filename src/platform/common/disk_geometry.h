// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry a disk reports, made from its size.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace sectorama {

// DISK_GEOMETRY as Windows reports large disks: 255 heads, 63 sectors per track, whole cylinders
// (a remainder smaller than one cylinder is not counted), fixed or removable media. Sectors are
// always 512 bytes, the unit every sector count of the program is in: a disk with 4096-byte
// logical sectors must not look eight times smaller to a copy. Zeros when the device's logical
// sector size is unknown (0).
DiskGeometry synthesiseGeometry(uint64_t sizeBytes, uint32_t deviceSectorBytes, bool removable);

}  // namespace sectorama
