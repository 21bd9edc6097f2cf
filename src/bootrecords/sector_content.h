// What a 512-byte boot record holds, judged from its bytes: the signature 55 AA at its end, a
// file system's BPB, a partition table. Used to ask before a file is written onto a sector of
// another kind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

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

// What the sector holds, in words ("the boot sector of a FAT32 volume"), when it does not look like
// the kind of record it would replace; nullopt when it does. A boot sector going onto a disk's
// first sector, a partition table going onto a volume's, and anything unsigned do not.
std::optional<std::string> unlikeRecord(BootRecordKind replaced, const SectorContent& content);

}  // namespace sectorama
