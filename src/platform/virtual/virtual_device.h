// SPDX-License-Identifier: GPL-3.0-or-later
// A disk or volume of a virtual machine: a window on an image file, with injected faults.
#pragma once

#include <memory>
#include <optional>

#include "platform/common/unique_fd.h"
#include "platform/device_handle.h"
#include "platform/virtual/live_remap.h"
#include "platform/virtual/sector_ranges.h"

namespace sectorama {

// Faults of one image file, in its own absolute sectors (a volume's ranges are moved onto its
// disk, so a bad sector is bad from both views).
struct ImageFaults {
    SectorRanges unreadable;
    SectorRanges unwritable;
    std::shared_ptr<LiveRemap> remap;  // null unless the disk remaps
};

struct VirtualDeviceShape {
    uint64_t firstByte = 0;   // where the device starts in the image file
    uint64_t byteLength = 0;  // how much of the image file it covers
    uint64_t capacityBytes =
        0;  // the size it reports: byteLength, or what an explicit geometry says
    bool lockOk = true;
    bool isVolume = false;
    std::optional<DiskGeometry> geometry;
    std::shared_ptr<const ImageFaults> faults;
};

HandlePtr makeVirtualDevice(UniqueFd fd, bool readable, bool writable, VirtualDeviceShape shape);

}  // namespace sectorama
