// SPDX-License-Identifier: GPL-3.0-or-later
// Picks the walker by the boot sector's kind.
#include <array>

#include "damage/boot_sector_copy.h"
#include "damage/damage_report.h"
#include "fsanalysis/image_file_system.h"

namespace sectorama {

namespace {

// NTFS keeps a copy of its boot sector in the volume's last sector.
bool ntfsBackupAtEnd(VolumeBytes& volume, const UnreadableBytes& unreadable) {
    std::array<uint8_t, kBootSectorBytes> sector{};
    const int64_t at = volume.size() - static_cast<int64_t>(sector.size());
    return at > 0 && !unreadable.any(at, volume.size()) && volume.read(at, sector) &&
           readImageBootSector(sector).fileSystem == "NTFS";
}

}  // namespace

DamageReport damagedFiles(VolumeBytes& volume, const UnreadableBytes& unreadable) {
    std::vector<StructureDamage> lines;
    const std::optional<UsableBootSector> boot = usableBootSector(volume, unreadable, lines);
    if (!boot) {
        if (ntfsBackupAtEnd(volume, unreadable)) return ntfsDamage(volume, unreadable);
        DamageReport report;
        report.structures = std::move(lines);
        report.failure = "the boot sector cannot be read, so the volume's layout is unknown";
        return report;
    }
    const std::string fileSystem = readImageBootSector(boot->bytes).fileSystem;
    if (fileSystem == "NTFS") return ntfsDamage(volume, unreadable);
    if (!fileSystem.empty()) return fatDamage(volume, unreadable);
    DamageReport report;
    report.failure = "the volume's first sector is no FAT or NTFS boot sector";
    return report;
}

}  // namespace sectorama
