// SPDX-License-Identifier: GPL-3.0-or-later
// NTFS as Windows reports it: total clusters = total sectors / sectors per cluster (LCN 0 =
// sector 0), and the used-cluster bitmap is the unnamed $DATA of $Bitmap (MFT record 6).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/types.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

// The boot-sector values the reader needs, already checked.
struct NtfsLayout {
    uint32_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;  // decoded: a byte above 0x80 stands for 2^(256 - n)
    uint64_t totalSectors = 0;       // without the backup boot sector
    uint64_t clusterCount = 0;
    uint64_t mftLcn = 0;
    uint64_t mftMirrLcn = 0;  // not checked: only a reader that falls back to it needs it
    uint32_t recordBytes = 0;
    uint64_t clusterBytes() const { return uint64_t{bytesPerSector} * sectorsPerCluster; }
};

// The layout of an NTFS boot sector ("NTFS    " at offset 3 and a sane BPB), else nullopt.
std::optional<NtfsLayout> ntfsLayout(std::span<const uint8_t> bootSector);

// Reads $Bitmap through record 0's $DATA runlist, in large chunks. A sector of $Bitmap that
// cannot be read is counted in the bitmap's `unreadable`, and every cluster it describes is set
// as used. nullopt on damage to what locates it: a torn, foreign or unreadable record 0 or 6, a
// run outside the volume, a $Bitmap shorter than the cluster count, or a volume of volumeBytes
// bytes that is shorter than its boot sector says.
std::optional<VolumeBitmap> readNtfsBitmap(const VolumeReader& read, const NtfsLayout& layout,
                                           uint64_t volumeBytes);

}  // namespace sectorama
