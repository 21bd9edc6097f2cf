// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a raw volume's own structures (FAT tables, NTFS $Bitmap) to answer what Windows answers
// from its mounted file system: the total cluster count and the used-cluster bitmap. Shared by
// every backend; the bytes come through a reader, so the same code serves devices and images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/types.h"

namespace sectorama {

// Reads buf.size() bytes at byteOffset of the raw volume; returns the count that arrived.
using VolumeReader = std::function<std::size_t(uint64_t byteOffset, std::span<uint8_t> buf)>;

// The file-system name a volume's boot sector shows: "NTFS", "FAT32", "FAT" (FAT12/16), or ""
// when it is none of them.
std::string detectFsName(const VolumeReader& read);

// GetDiskFreeSpace's total clusters: FAT = data clusters, NTFS = total sectors / sectors per
// cluster. nullopt when the volume is not recognised or its boot sector is inconsistent.
std::optional<uint64_t> readTotalClusters(const VolumeReader& read);

// The volume bitmap from cluster 0 (FAT: bit 0 = cluster 2; NTFS: LCN 0 = sector 0), exactly
// ceil(total / 8) bytes, bits past the total zero, of a volume of volumeBytes bytes. Sectors of
// the FAT (in every copy) or of $Bitmap that cannot be read are counted in `unreadable`, and the
// clusters they describe are set as used. nullopt when the boot sector is unreadable or damaged
// or the structures that locate the map are (NTFS's records 0 and 6); never loops forever.
std::optional<VolumeBitmap> readVolumeBitmap(const VolumeReader& read, uint64_t volumeBytes);

}  // namespace sectorama
