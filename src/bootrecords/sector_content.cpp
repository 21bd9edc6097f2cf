#include "bootrecords/sector_content.h"

#include <algorithm>

#include "platform/volume/le_fields.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace {

constexpr std::size_t kSignatureOffset = 510;
constexpr std::size_t kPartitionTableOffset = 446;
constexpr std::size_t kPartitionEntryBytes = 16;

// Every status byte is 00 or 80 (a boot sector's code and texts there are not), and at least one
// entry has a type, a start past the MBR itself and a length.
bool holdsPartitionTable(std::span<const uint8_t, 512> sector) {
    bool anyPartition = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t entry = kPartitionTableOffset + i * kPartitionEntryBytes;
        const uint8_t status = le8(sector, entry);
        if (status != 0x00 && status != 0x80) return false;
        if (le8(sector, entry + 4) != 0 && le32(sector, entry + 8) != 0 &&
            le32(sector, entry + 12) != 0)
            anyPartition = true;
    }
    return anyPartition;
}

}  // namespace

SectorContent sectorContent(std::span<const uint8_t, 512> sector) {
    if (le16(sector, kSignatureOffset) != 0xAA55) return {};
    // The same judgement of a BPB as the one that names a volume's file system.
    const std::string fsName =
        detectFsName([sector](uint64_t byteOffset, std::span<uint8_t> buf) -> std::size_t {
            if (byteOffset != 0 || buf.size() > sector.size()) return 0;
            std::copy_n(sector.begin(), buf.size(), buf.begin());
            return buf.size();
        });
    if (!fsName.empty()) return {SectorContent::Kind::FileSystemBoot, fsName};
    if (holdsPartitionTable(sector)) return {SectorContent::Kind::PartitionTable, {}};
    return {SectorContent::Kind::OtherSigned, {}};
}

std::optional<std::string> unlikeRecord(BootRecordKind replaced, const SectorContent& content) {
    switch (content.kind) {
        case SectorContent::Kind::NoSignature:
            return std::string("no boot record: its 512 bytes do not end in the signature 55 AA");
        case SectorContent::Kind::FileSystemBoot:
            if (replaced == BootRecordKind::MasterBootRecord)
                return "the boot sector of a " + content.fsName +
                       " volume, not a master boot record";
            break;
        case SectorContent::Kind::PartitionTable:
            if (replaced == BootRecordKind::BootSector)
                return std::string(
                    "a master boot record with a partition table, not a boot sector");
            break;
        case SectorContent::Kind::OtherSigned:
            break;
    }
    return std::nullopt;
}

}  // namespace sectorama
