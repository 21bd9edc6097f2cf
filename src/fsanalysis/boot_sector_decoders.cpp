// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/boot_sector_decoders.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "fsanalysis/value_formats.h"
#include "platform/common/ascii_case.h"
#include "platform/volume/le_fields.h"
#include "platform/volume/sector_units.h"

namespace sectorama {

namespace {

// How a row shows its field; the last five are the rows that combine or decorate fields.
enum class Shown {
    text,
    ubyte,
    uword,
    sword,
    slong,
    sint64,
    hex,
    hex2,
    fatTotal,
    activeFat,
    mirroring,
    version,
    slongClusters
};

struct RowSpec {
    const char* caption;
    uint16_t offset;
    uint8_t width;  // bytes, for text(n)
    Shown format;
};

// The three tables of the details window, in the order their rows are appended.
constexpr std::array<RowSpec, 16> kFatRows{{
    {"OEM name", 3, 8, Shown::text},
    {"Bytes per Sector", 11, 2, Shown::uword},
    {"Sectors per cluster", 13, 1, Shown::ubyte},
    {"Reserved sectors", 14, 2, Shown::uword},
    {"Number of copies of FAT", 16, 1, Shown::ubyte},
    {"Sectors per FAT", 22, 2, Shown::sword},
    {"Root Entries", 17, 2, Shown::sword},
    {"Media Descriptor", 21, 1, Shown::hex2},
    {"Sectors per track", 24, 2, Shown::uword},
    {"Number of heads", 26, 2, Shown::uword},
    {"Number of hidden sectors", 28, 4, Shown::slong},
    {"Number of sectors", 19, 2, Shown::fatTotal},
    {"Drive number", 36, 1, Shown::ubyte},
    {"Serial number", 39, 4, Shown::hex},
    {"Volume name", 43, 11, Shown::text},
    {"File system type", 54, 8, Shown::text},
}};

constexpr std::array<RowSpec, 21> kFat32Rows{{
    {"OEM name", 3, 8, Shown::text},
    {"Bytes per Sector", 11, 2, Shown::uword},
    {"Sectors per cluster", 13, 1, Shown::ubyte},
    {"Reserved sectors", 14, 2, Shown::uword},
    {"Number of copies of FAT", 16, 1, Shown::ubyte},
    {"Media Descriptor", 21, 1, Shown::hex2},
    {"Sectors per track", 24, 2, Shown::uword},
    {"Number of heads", 26, 2, Shown::uword},
    {"Number of hidden sectors", 28, 4, Shown::slong},
    {"Number of sectors", 32, 4, Shown::slong},
    {"Number of sectors per FAT", 36, 4, Shown::slong},
    {"Active FAT copy", 40, 2, Shown::activeFat},
    {"FAT mirroring enabled", 40, 2, Shown::mirroring},
    {"Drive Version", 42, 2, Shown::version},
    {"Root Directory cluster number", 44, 4, Shown::slong},
    {"File System Information sector", 48, 2, Shown::uword},
    {"Backup boot sector number", 50, 2, Shown::uword},
    {"Drive number", 64, 1, Shown::ubyte},
    {"Serial number", 67, 4, Shown::hex},
    {"Volume name", 71, 11, Shown::text},
    {"FAT name", 82, 8, Shown::text},
}};

constexpr std::array<RowSpec, 12> kNtfsRows{{
    {"OEM name", 3, 8, Shown::text},
    {"Bytes per Sector", 11, 2, Shown::uword},
    {"Sectors per cluster", 13, 1, Shown::ubyte},
    {"Media descriptor", 21, 1, Shown::hex2},
    {"Sectors per track", 24, 2, Shown::sword},
    {"Number of heads", 26, 2, Shown::sword},
    {"Sectors in storage unit", 40, 8, Shown::sint64},
    {"LCN of MFT data attribute", 48, 8, Shown::sint64},
    {"LCN of MFT mirror data attribute", 56, 8, Shown::sint64},
    {"File record size", 64, 4, Shown::slongClusters},
    {"Index buffer size", 68, 4, Shown::slongClusters},
    {"Volume serial number", 72, 4, Shown::hex},
}};

int16_t sword(BootSector s, std::size_t offset) {
    return static_cast<int16_t>(le16(s, offset));
}
int32_t slong(BootSector s, std::size_t offset) {
    return static_cast<int32_t>(le32(s, offset));
}
int64_t sint64(BootSector s, std::size_t offset) {
    return static_cast<int64_t>(le64(s, offset));
}

// FAT12/16: the 16-bit total when it is not 0, else the signed 32-bit one.
int64_t fatTotalSectors(BootSector s) {
    return le16(s, 19) != 0 ? int64_t{le16(s, 19)} : slong(s, 32);
}

// The sector counts of the image options and of the restore check take the 32-bit totals as
// unsigned, so that a volume of 2^31 sectors (1 TiB) and more is counted whole instead of as a
// negative count (an empty image); the details rows keep their signed view. A FAT32 volume's
// 16-bit total counts too when it is set, as the drivers read it (mkfs.vfat writes a small
// FAT32's total there and leaves the 32-bit field 0).
int64_t fatSectorCount(BootSector s) {
    return le16(s, 19) != 0 ? int64_t{le16(s, 19)} : int64_t{le32(s, 32)};
}

// A boot sector counts in its own logical sectors; the program moves 512-byte sectors. A count
// that ends inside a 512-byte sector takes all of it (only a 256-byte sector size does that).
__int128 transferSectors(__int128 volumeSectors, BootSector s) {
    const __int128 bytes = volumeSectors * logicalSectorBytes(le16(s, 11));
    return bytes >= 0 ? (bytes + kTransferSectorBytes - 1) / kTransferSectorBytes
                      : bytes / kTransferSectorBytes;
}

std::string rowValue(BootSector s, const RowSpec& row) {
    const uint16_t flags = le16(s, row.offset);
    switch (row.format) {
        case Shown::text:
            return bytesText(s.subspan(row.offset, row.width));
        case Shown::ubyte:
            return std::to_string(le8(s, row.offset));
        case Shown::uword:
            return std::to_string(unsignedWord(sword(s, row.offset)));
        case Shown::sword:
            return std::to_string(sword(s, row.offset));
        case Shown::slong:
            return std::to_string(slong(s, row.offset));
        case Shown::sint64:
            return std::to_string(sint64(s, row.offset));
        case Shown::hex:
            return hexText(0, le32(s, row.offset));
        case Shown::hex2:
            return hexText(2, le8(s, row.offset));
        case Shown::fatTotal:
            return std::to_string(fatTotalSectors(s));
        case Shown::activeFat:
            return std::to_string(loByte(flags) & 15);
        case Shown::mirroring:
            return (loByte(flags) & 0x80) == 0 ? "True" : "False";
        case Shown::version:
            return std::to_string(hiByte(flags)) + "." + std::to_string(loByte(flags));
        case Shown::slongClusters:
            return std::to_string(slong(s, row.offset)) + " clusters";
    }
    return {};
}

// What tells the three kinds apart, beyond their rows. Counts are in the volume's own sectors.
struct DecoderKind {
    std::span<const RowSpec> rows;
    int64_t (*volumeSectors)(BootSector);
    __int128 (*sectorsBeforeData)(BootSector);
    // nullopt when the byte stands for no cluster size at all.
    std::optional<uint64_t> (*sectorsPerCluster)(BootSector);
    std::optional<uint16_t> typeFieldOffset;  // FAT kinds only
};

// The fixed factor 2 for the FAT copies, raised when the volume really has more, so that the
// data area of a truncated image never starts short. For the same reason the FAT sizes and the
// root entries count unsigned: a field with its top bit set would otherwise pull the data area
// in front of the sectors that hold it.
__int128 fatCopies(BootSector s) {
    return std::max<int>(2, le8(s, 16));
}

// The root directory fills whole sectors: a count of entries that is no multiple of a sector's
// worth still takes the sector its last entries lie in.
__int128 rootDirectorySectors(BootSector s) {
    const uint32_t sectorBytes = logicalSectorBytes(le16(s, 11));
    return (__int128{le16(s, 17)} * 32 + sectorBytes - 1) / sectorBytes;
}

std::optional<uint64_t> fatSectorsPerCluster(BootSector s) {
    return le8(s, 13);
}

const DecoderKind kFatKind{kFatRows, fatSectorCount,
                           [](BootSector s) -> __int128 {
                               return __int128{le16(s, 14)} + fatCopies(s) * le16(s, 22) +
                                      rootDirectorySectors(s);
                           },
                           fatSectorsPerCluster, 54};
const DecoderKind kFat32Kind{
    kFat32Rows, fatSectorCount,
    [](BootSector s) -> __int128 { return __int128{le16(s, 14)} + fatCopies(s) * le32(s, 36); },
    fatSectorsPerCluster, 82};
const DecoderKind kNtfsKind{
    kNtfsRows, [](BootSector s) { return sint64(s, 40); }, [](BootSector) -> __int128 { return 0; },
    [](BootSector s) { return ntfsSectorsPerCluster(le8(s, 13)); }, std::nullopt};

const DecoderKind& decoderOf(VolumeKind kind) {
    switch (kind) {
        case VolumeKind::Fat:
            return kFatKind;
        case VolumeKind::Fat32:
            return kFat32Kind;
        case VolumeKind::Ntfs:
            break;
    }
    return kNtfsKind;
}

int64_t heldIn64Bits(__int128 count) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    return count > kMax ? kMax : count < kMin ? kMin : static_cast<int64_t>(count);
}

}  // namespace

DecodedBootSector decodeBootSector(VolumeKind kind, BootSector sector) {
    const DecoderKind& decoder = decoderOf(kind);
    DecodedBootSector decoded;
    for (const RowSpec& row : decoder.rows)
        addDetailRow(decoded.details, row.caption, rowValue(sector, row));
    decoded.oemName = bytesText(sector.subspan(3, 8));
    if (decoder.typeFieldOffset)
        decoded.typeField = bytesText(sector.subspan(*decoder.typeFieldOffset, 8));
    decoded.fileSystemSectors =
        heldIn64Bits(transferSectors(decoder.volumeSectors(sector), sector));
    return decoded;
}

ImageSizes imageSizes(VolumeKind kind, BootSector sector, std::optional<uint64_t> usedClustersEnd) {
    const DecoderKind& decoder = decoderOf(kind);
    const __int128 complete = transferSectors(decoder.volumeSectors(sector), sector);
    __int128 truncated = complete;
    const std::optional<uint64_t> sectorsPerCluster = decoder.sectorsPerCluster(sector);
    if (usedClustersEnd && sectorsPerCluster) {
        truncated = transferSectors(
            decoder.sectorsBeforeData(sector) + __int128{*usedClustersEnd} * *sectorsPerCluster,
            sector);
    }
    return {heldIn64Bits(complete), heldIn64Bits(truncated)};
}

ImageOptionCaptions imageOptionCaptions(const ImageSizes& sizes, std::string_view decimalPoint) {
    return {"Image Complete partition - " +
                gigaText(static_cast<double>(sizes.completeSectors), decimalPoint),
            "Create truncated image - " +
                gigaText(static_cast<double>(sizes.truncatedSectors), decimalPoint) +
                " (estimated)"};
}

std::string volumeFsName(Platform& platform, std::string_view drive) {
    return asciiUpper(platform.volumeFsName(drive));
}

std::optional<VolumeKind> volumeKindOf(std::string_view fsName) {
    static constexpr std::array<std::pair<std::string_view, VolumeKind>, 5> kKinds{{
        {"FAT12", VolumeKind::Fat},
        {"FAT16", VolumeKind::Fat},
        {"FAT", VolumeKind::Fat},
        {"FAT32", VolumeKind::Fat32},
        {"NTFS", VolumeKind::Ntfs},
    }};
    for (const auto& [name, kind] : kKinds) {
        if (fsName == name) return kind;
    }
    return std::nullopt;
}

const char* kindLabel(VolumeKind kind) {
    switch (kind) {
        case VolumeKind::Fat:
            return "FAT";
        case VolumeKind::Fat32:
            return "FAT32";
        case VolumeKind::Ntfs:
            break;
    }
    return "NTFS";
}

}  // namespace sectorama
