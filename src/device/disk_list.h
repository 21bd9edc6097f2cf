// SPDX-License-Identifier: GPL-3.0-or-later
// Which physical disks exist, and their geometry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

enum class EnumerationOutcome {
    Complete,  // the first missing number ended the walk
    Fatal,     // a disk could not be opened for another reason; the message was shown and the
               // caller must end the program at once
};

inline constexpr const char* kErrorGettingDriveInfo = "Error getting physical drive information:";

enum class DiskPresence {
    Present,
    Missing,  // not found: the disks before it are all there are
    Fatal,    // could not be opened for another reason; the message was shown and the caller
              // must end the program at once
};

// Opens disk n as the enumeration does and closes it again.
DiskPresence probeDisk(Platform& platform, Messages& messages, int diskNumber);

// Appends the decimal text of every present disk number 0, 1, ... until the first that is not
// found. Does not clear anything first.
EnumerationOutcome listDisks(Platform& platform, Messages& messages,
                             const std::function<void(const std::string&)>& append);

// IOCTL_DISK_GET_DRIVE_GEOMETRY of disk n; all zeros when it cannot be read.
DiskGeometry getGeometry(Platform& platform, int diskNumber);

// Cylinders x heads x sectors per track, 64-bit with Cylinders used whole. Whole cylinders are
// for display only: a disk rarely ends on one, and partitions run to its last sector.
int64_t totalSectors(const DiskGeometry& geometry);
int64_t sizeInBytes(const DiskGeometry& geometry);

// Disk n's real capacity in 512-byte sectors: every sector a copy must take or a destination
// must hold. 0 when it cannot be read.
int64_t diskTotalSectors(Platform& platform, int diskNumber);

// The system's text for an error code (FormatMessage), or empty text.
std::string systemErrorText(const Platform& platform, int errorCode);

}  // namespace sectorama
