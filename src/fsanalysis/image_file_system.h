// SPDX-License-Identifier: GPL-3.0-or-later
// Which file system an image file's first sector holds, by the rule both image panels use: the
// OEM name "NTFS    " means NTFS; any other sector is tried as FAT12/16, then as FAT32, by the
// type field each decoder reads.
#pragma once

#include <string>

#include "fsanalysis/boot_sector_decoders.h"

namespace sectorama {

struct ImageBootSector {
    // "FAT12", "FAT16", "FAT32" or "NTFS"; empty when the sector is none of them.
    std::string fileSystem;
    // What the last decoder tried read: the sector's own kind, or FAT32 when it is none.
    DecodedBootSector decoded;
};

ImageBootSector readImageBootSector(BootSector sector);

}  // namespace sectorama
