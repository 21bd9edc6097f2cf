// SPDX-License-Identifier: GPL-3.0-or-later
// An NTFS image restored onto a partition that may be larger than its file system: the size that
// fills the partition, and what the partition's end still holds of the file system that was
// there before.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/device_handle.h"
#include "platform/volume/ntfs_volume.h"

namespace sectorama {

// The NTFS boot sector at the start of `image`, read now; nullopt when it holds none or cannot be
// read.
std::optional<NtfsLayout> imageNtfsLayout(DeviceHandle& image);

// Where the restored volume keeps its backup boot sector: the sector after its file system.
inline uint64_t backupBootSectorByte(const NtfsLayout& restored) {
    return restored.totalSectors * restored.bytesPerSector;
}

// The file-system size, in 512-byte sectors, that fills a partition of partitionBytes with its
// backup boot sector in the last sector; nullopt when the restored file system does so already.
std::optional<int64_t> partitionFillingSize(const NtfsLayout& restored, uint64_t partitionBytes);

// The backup boot sector of the partition's former file system, in its last sector, would
// describe another volume to whatever looks there (the NTFS tools; a driver whose boot sector
// fails): it is zeroed before the copy, whose own backup boot sector, when it goes there, is
// written at the end. Anything else there is left alone. `reading` and `writing` are two handles
// on the volume (the restore's is opened for writing only). False when that write failed.
bool clearFormerBackupBootSector(DeviceHandle& reading, DeviceHandle& writing);

}  // namespace sectorama
