// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_probe.h"

#include <array>

#include "platform/common/posix_io.h"
#include "platform/volume/fat_volume.h"
#include "platform/volume/ntfs_volume.h"

namespace filedisk {

std::variant<ImageFacts, std::string> probeImage(int fd, uint64_t fileBytes,
                                                 const std::string& name) {
    // The first 512 bytes at offset 0; a shorter file is refused.
    std::array<uint8_t, 512> sector{};
    if (sectorama::preadAll(fd, sector, 0) < sector.size())
        return name + " is not an image: it is shorter than one sector";
    ImageFacts facts;
    facts.fileBytes = fileBytes;
    // NTFS is tried first. The size is sectors times bytes per sector: 4194304 × 512 = 2147483648.
    if (const auto ntfs = sectorama::ntfsLayout(sector)) {
        facts.family = FsFamily::Ntfs;
        facts.fsName = "NTFS";
        facts.fileSystemBytes = ntfs->totalSectors * ntfs->bytesPerSector;
    } else if (const auto fat = sectorama::fatLayout(sector)) {
        // 32-bit entries give "FAT32", and any other width gives "FAT". For FAT, `family` keeps
        // its default.
        facts.fsName = fat->entryBits == 32 ? "FAT32" : "FAT";
        facts.fileSystemBytes = fat->totalSectors * fat->bytesPerSector;
    } else {
        // Only FAT and NTFS volumes are accepted.
        return name + " is not an image: it holds no FAT or NTFS file system";
    }
    return facts;
}

}  // namespace filedisk
