// Which file system an image file's first sector holds, by the rule both image panels use: the
// OEM name "NTFS    " means NTFS; any other sector is tried as FAT12/16, then as FAT32, by the
// type field each decoder writes. The details list ends up holding the last decoder's rows.
#pragma once

#include <string>

#include "fsanalysis/boot_sector_decoders.h"

namespace sectorama {

// "FAT12", "FAT16", "FAT32" or "NTFS"; empty when the sector is none of them (the details then
// show it decoded as FAT32). Clears `out.details` before each decoder.
std::string imageFileSystem(BootSector sector, DecoderOutputs& out);

}  // namespace sectorama
