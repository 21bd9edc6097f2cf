// SPDX-License-Identifier: GPL-3.0-or-later
// Boot-sector decoders for FAT12/16, FAT32 and NTFS: the rows of the details window, the OEM
// name and type field, the file system's size, and the sector counts of a complete and a
// truncated image with the captions of the two image options. They take any 512 bytes without
// complaint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fsanalysis/fs_details.h"
#include "platform/platform.h"

namespace sectorama {

inline constexpr std::size_t kBootSectorBytes = 512;
using BootSector = std::span<const uint8_t, kBootSectorBytes>;

// The file-system kinds the program decodes; FAT12 and FAT16 are one kind, "FAT".
enum class VolumeKind { Fat, Fat32, Ntfs };

// The kind of an upper-cased file-system name as the system reports it ("FAT12", "FAT16" and
// "FAT" are Fat); nullopt for any other name (a CD's, or none).
std::optional<VolumeKind> volumeKindOf(std::string_view fsName);

// What the panels show for a kind: "FAT", "FAT32" or "NTFS".
const char* kindLabel(VolumeKind kind);

// The file-system name the system reports for "c:", upper-cased; empty when it cannot be asked.
std::string volumeFsName(Platform& platform, std::string_view drive);

// What the decoder of a kind reads from a boot sector.
struct DecodedBootSector {
    DetailRows details;     // the rows of the details window, in table order
    std::string oemName;    // bytes 3 to 10, as text
    std::string typeField;  // FAT kinds: the file-system type field as text ("FAT16   "); NTFS: ""
    // The file system's size in whole 512-byte sectors, whatever the volume's own sector size:
    // what a complete image holds. Counts beyond 64 bits, which only a damaged NTFS boot sector
    // can state, are held at the nearest 64-bit value.
    int64_t fileSystemSectors = 0;
};

DecodedBootSector decodeBootSector(VolumeKind kind, BootSector sector);

// The sector counts of the two image options, in 512-byte sectors.
struct ImageSizes {
    int64_t completeSectors = 0;   // the whole file system
    int64_t truncatedSectors = 0;  // up to the end of the last used cluster
    bool operator==(const ImageSizes&) const = default;
};

// The truncated count reaches the end of cluster usedClustersEnd - 1 of the data area; when the
// use is not known (nullopt) or the cluster size byte means nothing, it equals the complete count.
ImageSizes imageSizes(VolumeKind kind, BootSector sector, std::optional<uint64_t> usedClustersEnd);

// The captions of the create panel's two image options.
struct ImageOptionCaptions {
    std::string complete;   // "Image Complete partition - ..." or the diskette caption
    std::string truncated;  // "Create truncated image - ... (estimated)" or the diskette's
    bool operator==(const ImageOptionCaptions&) const = default;
};

// The captions of an analysed volume's counts; decimalPoint: the user's.
ImageOptionCaptions imageOptionCaptions(const ImageSizes& sizes, std::string_view decimalPoint);

}  // namespace sectorama
