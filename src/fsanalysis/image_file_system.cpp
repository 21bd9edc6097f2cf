// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/image_file_system.h"

#include <string_view>

namespace sectorama {

ImageBootSector readImageBootSector(BootSector sector) {
    if (std::string_view(reinterpret_cast<const char*>(sector.data()) + 3, 8) == "NTFS    ")
        return {"NTFS", decodeBootSector(VolumeKind::Ntfs, sector)};
    ImageBootSector image{{}, decodeBootSector(VolumeKind::Fat, sector)};
    // The comparisons are exact: a type field in other case or spacing is no FAT.
    const std::string& type = image.decoded.typeField;
    if (type == "FAT12   " || type == "FAT16   ") {
        image.fileSystem = type.substr(0, 5);
        return image;
    }
    image.decoded = decodeBootSector(VolumeKind::Fat32, sector);
    if (image.decoded.typeField == "FAT32   ") image.fileSystem = "FAT32";
    return image;
}

}  // namespace sectorama
