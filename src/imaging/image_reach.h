// SPDX-License-Identifier: GPL-3.0-or-later
// How far a raw image must reach to hold its file system, read from the image's own allocation
// (the FAT, or NTFS's $Bitmap), so that a partial image (a full disk, Ctrl-C, a crash) is never
// restored as if it were whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/device_handle.h"

namespace sectorama {

// In 512-byte sectors from the image's start.
struct ImageReach {
    int64_t usedEndSectors = 0;  // the end of the last used cluster (of the area in front
                                 // of the data clusters, when none is used)
    int64_t fileSystemEndSectors =
        0;  // the file system's end (NTFS: before its backup boot sector)
};

// Reads the reach from the image's first `imageSectors` sectors. nullopt when its sector 0 is no
// FAT or NTFS boot sector, or those sectors do not hold its first FAT or the NTFS records that
// locate $Bitmap. A map sector they do not hold, or hold as 0xF6 filler in every copy, counts
// every cluster it describes as used.
std::optional<ImageReach> readImageReach(DeviceHandle& image, int64_t imageSectors);

// The refusal of an image that would be restored from its first `imageSectors` sectors, giving
// both numbers: it ends before its last used cluster or (`complete`: an image of the whole file
// system) before the file system's end, or its allocation cannot be read. nullopt: it may be
// restored.
std::optional<std::string> incompleteImageRefusal(DeviceHandle& image, int64_t imageSectors,
                                                  bool complete);

}  // namespace sectorama
