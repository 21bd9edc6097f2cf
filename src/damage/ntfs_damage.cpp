// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/damage_report.h"

namespace sectorama {

DamageReport ntfsDamage(VolumeBytes& volume, const UnreadableBytes& unreadable) {
    (void)volume;
    (void)unreadable;
    DamageReport report;
    report.kind = VolumeKind::Ntfs;
    report.failure = "NTFS volumes are not read yet";
    return report;
}

}  // namespace sectorama
