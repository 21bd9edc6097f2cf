// SPDX-License-Identifier: GPL-3.0-or-later
// Any 512 bytes through the three decoders and the image rule, and through the readers' BPB
// checks. The complete count must be the file system's size whatever the fields hold.
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "fsanalysis/boot_sector_decoders.h"
#include "fsanalysis/image_file_system.h"
#include "platform/volume/fat_volume.h"
#include "platform/volume/ntfs_volume.h"

using namespace sectorama;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::array<uint8_t, kBootSectorBytes> sector{};
    std::memcpy(sector.data(), data, std::min(size, sector.size()));
    // Bytes past the sector choose the used-cluster end the truncated count reaches through.
    std::optional<uint64_t> usedEnd;
    if (size >= sector.size() + 8) {
        usedEnd = 0;
        for (size_t i = 0; i < 8; ++i) *usedEnd |= uint64_t{data[sector.size() + i]} << (8 * i);
    }
    for (VolumeKind kind : {VolumeKind::Fat, VolumeKind::Fat32, VolumeKind::Ntfs}) {
        const DecodedBootSector decoded = decodeBootSector(kind, sector);
        const ImageSizes sizes = imageSizes(kind, sector, usedEnd);
        // A complete image is the file system, as the restore check reads it from the image.
        if (decoded.details.empty()) std::abort();
        if (sizes.completeSectors != decoded.fileSystemSectors) std::abort();
        imageOptionCaptions(sizes, ",");
    }
    readImageBootSector(sector);
    fatLayout(sector);
    ntfsLayout(sector);
    return 0;
}
