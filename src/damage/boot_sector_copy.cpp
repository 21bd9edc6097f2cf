// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/boot_sector_copy.h"

#include "fsanalysis/image_file_system.h"
#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

constexpr int64_t kBackupSector = 6;

bool readWhole(VolumeBytes& volume, const UnreadableBytes& unreadable, int64_t offset,
               std::array<uint8_t, kBootSectorBytes>& out) {
    const auto end = offset + static_cast<int64_t>(out.size());
    return end <= volume.size() && !unreadable.any(offset, end) && volume.read(offset, out);
}

}  // namespace

std::optional<UsableBootSector> usableBootSector(VolumeBytes& volume,
                                                 const UnreadableBytes& unreadable,
                                                 std::vector<StructureDamage>& structures) {
    UsableBootSector boot;
    if (!unreadable.any(0, kBootSectorBytes)) {
        if (!volume.read(0, boot.bytes)) return std::nullopt;
        return boot;
    }
    const int64_t lost = UnreadableBytes(unreadable.within(0, kBootSectorBytes)).total();
    // The backup lies in sector 6 of the volume's own sector size, which only the backup says.
    for (const int64_t sectorBytes : {int64_t{512}, int64_t{1024}, int64_t{2048}, int64_t{4096}}) {
        const int64_t offset = kBackupSector * sectorBytes;
        if (!readWhole(volume, unreadable, offset, boot.bytes)) continue;
        if (le16(boot.bytes, 11) != sectorBytes ||
            readImageBootSector(boot.bytes).fileSystem != "FAT32")
            continue;
        boot.fromBackup = true;
        structures.push_back({"boot sector", lost,
                              "the volume's layout was read from FAT32's backup boot sector "
                              "(sector 6) instead; no file is lost by it"});
        return boot;
    }
    structures.push_back({"boot sector", lost,
                          "the volume's layout is unknown and no readable backup of it was "
                          "found: no file or folder can be named"});
    return std::nullopt;
}

}  // namespace sectorama
