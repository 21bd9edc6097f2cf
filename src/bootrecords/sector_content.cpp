// SPDX-License-Identifier: GPL-3.0-or-later
#include "bootrecords/sector_content.h"

#include <algorithm>
#include <vector>

#include "platform/volume/le_fields.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace {

constexpr std::size_t kSignatureOffset = 510;
constexpr std::size_t kPartitionTableOffset = 446;
constexpr std::size_t kPartitionEntryBytes = 16;
constexpr uint8_t kProtectiveType = 0xEE;

std::string hexByte(uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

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

// The first problem of the table's partitions (the entries with a type), in words; nullopt when
// they hold together on a disk of `diskSectors` sectors (0: a size not known, not checked).
std::optional<std::string> partitionTableProblem(std::span<const uint8_t, 512> sector,
                                                 uint64_t diskSectors) {
    struct Extent {
        int number;
        uint64_t first;
        uint64_t end;  // one past the last sector
    };
    std::vector<Extent> partitions;
    for (int number = 1; number <= 4; ++number) {
        const std::size_t entry =
            kPartitionTableOffset + static_cast<std::size_t>(number - 1) * kPartitionEntryBytes;
        const uint8_t type = le8(sector, entry + 4);
        if (type == 0) continue;
        const std::string named = "partition " + std::to_string(number) + " of its table";
        const uint8_t status = le8(sector, entry);
        if (status != 0x00 && status != 0x80)
            return named + " has the status byte " + hexByte(status) + " (00 or 80 expected)";
        const uint64_t first = le32(sector, entry + 8);
        uint64_t count = le32(sector, entry + 12);
        if (first == 0 || count == 0) return named + " starts at sector 0 or has no sectors";
        // A GPT disk's protective entry may state the largest count for "to the end".
        if (type == kProtectiveType && count == UINT32_MAX)
            count = std::max<uint64_t>(diskSectors, first + 1) - first;
        const Extent extent{number, first, first + count};
        if (diskSectors != 0 && extent.end > diskSectors)
            return named + " runs past the end of the disk (sectors " + std::to_string(first) +
                   " to " + std::to_string(extent.end - 1) + "; the disk has " +
                   std::to_string(diskSectors) + ")";
        for (const Extent& other : partitions) {
            if (extent.first < other.end && other.first < extent.end)
                return "partitions " + std::to_string(other.number) + " and " +
                       std::to_string(number) + " of its table overlap";
        }
        partitions.push_back(extent);
    }
    return std::nullopt;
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

std::optional<std::string> notARecordOf(BootRecordKind replaced,
                                        std::span<const uint8_t, 512> sector,
                                        uint64_t diskSectors) {
    const SectorContent content = sectorContent(sector);
    if (content.kind == SectorContent::Kind::NoSignature)
        return std::string("no boot record: its 512 bytes do not end in the signature 55 AA");
    if (replaced == BootRecordKind::BootSector) {
        if (content.kind == SectorContent::Kind::FileSystemBoot) return std::nullopt;
        if (content.kind == SectorContent::Kind::PartitionTable)
            return std::string("a master boot record with a partition table, not a boot sector");
        return std::string("no boot sector of a FAT or NTFS volume");
    }
    if (content.kind == SectorContent::Kind::FileSystemBoot)
        return "the boot sector of " + withArticle(content.fsName) +
               " volume, not a master boot record";
    if (const std::optional<std::string> problem = partitionTableProblem(sector, diskSectors))
        return "no master boot record: " + *problem;
    return std::nullopt;
}

std::string withArticle(std::string_view name) {
    // Names are said letter by letter where they are initialisms: "an NTFS", but "a FAT32".
    const bool vowelSound =
        !name.empty() && (std::string_view("AEIOUaeiou").find(name[0]) != std::string_view::npos ||
                          name.starts_with("NTFS"));
    return (vowelSound ? "an " : "a ") + std::string(name);
}

}  // namespace sectorama
