// SPDX-License-Identifier: GPL-3.0-or-later
// The two boot records the program backs up and restores: one copy algorithm for both, and the
// few things that tell them apart, kept here as data.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sectorama {

enum class BootRecordKind {
    MasterBootRecord,  // sector 0 of a physical disk, with its partition table
    BootSector,        // sector 0 of a volume
};

struct BootRecordKindRow {
    BootRecordKind kind;
    bool onDisk;  // the device is a physical disk named by its number, else a drive
    // A disk number is typed and may be missing; a drive list always has a current drive.
    bool deviceMayBeEmpty;
    const char* fileFilter;  // the browse dialog's filter: description|pattern
};

inline constexpr std::array<BootRecordKindRow, 2> kBootRecordKinds{{
    {BootRecordKind::MasterBootRecord, true, true, "RAW Image MBR Backup File (*.MBF)|*.MBF"},
    {BootRecordKind::BootSector, false, false, "RAW Image Boot Sector Backup File (*.BSB)|*.BSB"},
}};

const BootRecordKindRow& bootRecordKind(BootRecordKind kind);

// The device path a choice names: "\\.\PhysicalDrive" + the disk number as typed, or "\\.\" + the
// first two characters of a drive list entry ("c:").
std::string bootRecordDevicePath(BootRecordKind kind, std::string_view device);

}  // namespace sectorama
