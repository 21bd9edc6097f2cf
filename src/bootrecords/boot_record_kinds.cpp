// SPDX-License-Identifier: GPL-3.0-or-later
#include "bootrecords/boot_record_kinds.h"

#include "device/device_paths.h"

namespace sectorama {

// Scans the table in order and returns the first row with a matching kind, falling back to the
// first row, the master boot record's.
const BootRecordKindRow& bootRecordKind(BootRecordKind kind) {
    for (const BootRecordKindRow& row : kBootRecordKinds) {
        if (row.kind == kind) return row;
    }
    return kBootRecordKinds.front();  // unreachable: the table holds every kind
}

// A disk kind passes the whole device text to diskPath; a volume kind passes only the drive that
// driveOf takes from it.
std::string bootRecordDevicePath(BootRecordKind kind, std::string_view device) {
    return bootRecordKind(kind).onDisk ? diskPath(device) : volumePath(driveOf(device));
}

}  // namespace sectorama
