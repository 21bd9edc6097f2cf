// SPDX-License-Identifier: GPL-3.0-or-later
// What a 512-byte boot record holds, judged from its bytes: the signature 55 AA at its end, a
// file system's BPB, a partition table. Used to refuse a file that is no record of the kind it
// would replace.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bootrecords/boot_record_kinds.h"

namespace sectorama {

struct SectorContent {
    enum class Kind {
        NoSignature,     // bytes 510-511 are not 55 AA: no boot record at all
        FileSystemBoot,  // the boot sector of a FAT or NTFS volume (a BPB that holds together)
        PartitionTable,  // a master boot record with at least one partition
        OtherSigned,     // signed, but neither: an MBR with an empty table, another file system
    };
    Kind kind = Kind::NoSignature;
    std::string fsName;  // FileSystemBoot: "FAT", "FAT32" or "NTFS"
};

SectorContent sectorContent(std::span<const uint8_t, 512> sector);

// What the sector holds, in words ("the boot sector of a FAT32 volume, not a master boot record"),
// when it is no record of the kind it would replace; nullopt when it is one. A master boot record
// is signed, is no file system's boot sector, and its partitions (the entries with a type) have a
// status of 00 or 80, start past the record itself, and neither overlap nor run past the
// `diskSectors` of the disk. A boot sector is the signed boot sector of a FAT or NTFS volume.
std::optional<std::string> notARecordOf(BootRecordKind replaced,
                                        std::span<const uint8_t, 512> sector, uint64_t diskSectors);

// A file system's name with its article as it is said: "a FAT32", "an NTFS".
std::string withArticle(std::string_view name);

}  // namespace sectorama
