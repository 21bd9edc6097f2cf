// SPDX-License-Identifier: GPL-3.0-or-later
// The sector that stands in a volume's boot sector while a restore writes the volume: written
// before anything else and replaced by the image's boot sector only when everything else is
// written, so that a restore that stops on the way (an abort, a crash, a power cut) leaves a
// volume that no FAT or NTFS driver mounts, and that the program recognises.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/volume/volume_usage.h"

namespace sectorama {

inline constexpr std::size_t kRestoreMarkerBytes = 512;
// What the drive list shows for such a volume, in place of its label.
inline constexpr const char* kInterruptedRestoreLabel = "an interrupted restore";

struct RestoreMarker {
    // The file system the volume held before the restore, as the restore was checked against it
    // ("FAT", "FAT32", "NTFS"; at most 8 characters), and its size in 512-byte sectors, so that
    // the image can be restored onto it again. A restore onto a marked volume carries them over.
    std::string formerFileSystem;
    uint64_t formerSectors = 0;
};

// The marker's 512 bytes: "SECTORAMA RESTORE IN PROGRESS" from byte 0, where a FAT or NTFS boot
// sector has its jump, OEM name and sector size (no driver takes the sector for a boot sector),
// the former file system at 32, a line for whoever looks at the sector at 96; no 55 AA.
std::array<uint8_t, kRestoreMarkerBytes> restoreMarkerSector(const RestoreMarker& marker);

// The marker a volume's sector 0 holds; nullopt when it is none.
std::optional<RestoreMarker> readRestoreMarker(std::span<const uint8_t> sector);

// Whether the volume's sector 0 is a restore marker.
bool holdsInterruptedRestore(const VolumeReader& read);

}  // namespace sectorama
