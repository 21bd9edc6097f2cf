// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volume/fat_volume.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/volume/le_fields.h"
#include "platform/volume/map_reads.h"

namespace sectorama {

namespace {

// The cluster counts below which a FAT12/16 layout is FAT12, and up to which it can be FAT16,
// whatever its label says.
constexpr uint64_t kFat12Limit = 4085;
constexpr uint64_t kFat16Limit = 65525;
// A multiple of 3 and 4, so every chunk starts on a whole FAT12, FAT16 and FAT32 entry.
constexpr uint64_t kChunkBytes = 3 * 256 * 1024;

bool plausibleBpb(std::span<const uint8_t> boot) {
    const uint16_t bytesPerSector = le16(boot, 11);
    const uint8_t sectorsPerCluster = le8(boot, 13);
    const uint8_t media = le8(boot, 21);
    return std::has_single_bit(bytesPerSector) && bytesPerSector >= 512 && bytesPerSector <= 4096 &&
           std::has_single_bit(sectorsPerCluster) && le16(boot, 14) != 0 && le8(boot, 16) != 0 &&
           (media == 0xF0 || media >= 0xF8);
}

uint64_t entryBytes(uint64_t entries, int bits) {
    return (entries * static_cast<uint64_t>(bits) + 7) / 8;
}

uint32_t fatEntry(std::span<const uint8_t> chunk, uint64_t localIndex, int bits) {
    switch (bits) {
        case 12: {
            const uint16_t pair = le16(chunk, localIndex + localIndex / 2);
            return (localIndex % 2 != 0) ? static_cast<uint32_t>(pair >> 4)
                                         : static_cast<uint32_t>(pair & 0xFFF);
        }
        case 16:
            return le16(chunk, localIndex * 2);
        default:
            return le32(chunk, localIndex * 4) & 0x0FFFFFFFu;
    }
}

uint64_t roundedUp(uint64_t bytes, uint64_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

// The sectors of `missing` (indices in `table`) read from the same place of another FAT copy,
// which starts at copyOffset where `table` starts in the first. Consecutive sectors are read
// together. Returns those that this copy cannot give either.
std::vector<uint64_t> fillFromCopy(const VolumeReader& read, uint64_t copyOffset,
                                   std::span<uint8_t> table, const std::vector<uint64_t>& missing,
                                   uint32_t sectorBytes) {
    std::vector<uint64_t> still;
    std::vector<uint8_t> piece;
    for (std::size_t i = 0; i < missing.size();) {
        std::size_t j = i + 1;
        while (j < missing.size() && missing[j] == missing[j - 1] + 1) ++j;
        const uint64_t at = missing[i] * sectorBytes;
        const std::span<uint8_t> target = table.subspan(
            static_cast<std::size_t>(at),
            static_cast<std::size_t>(std::min<uint64_t>((j - i) * sectorBytes, table.size() - at)));
        piece.resize(target.size());
        const std::vector<uint64_t> bad = readMapSectors(read, copyOffset + at, piece, sectorBytes);
        std::copy(piece.begin(), piece.end(), target.begin());
        for (const uint64_t b : bad) still.push_back(missing[i] + b);
        i = j;
    }
    return still;
}

// The FAT entries of clusters (from 2) that have bits in bytes [byteOffset, byteOffset + bytes)
// of the table: with 12-bit entries a sector shares an entry with each neighbour.
struct EntryRange {
    uint64_t first = 2;
    uint64_t end = 2;
};

EntryRange entriesIn(uint64_t byteOffset, uint64_t bytes, int entryBits, uint64_t entryCount) {
    const auto bits = static_cast<uint64_t>(entryBits);
    const uint64_t first = std::max<uint64_t>(byteOffset * 8 / bits, 2);
    const uint64_t end = std::min(((byteOffset + bytes) * 8 + bits - 1) / bits, entryCount);
    return first < end ? EntryRange{first, end} : EntryRange{};
}

}  // namespace

std::optional<FatLayout> fatLayout(std::span<const uint8_t> boot) {
    if (!plausibleBpb(boot)) return std::nullopt;
    FatLayout f;
    f.bytesPerSector = le16(boot, 11);
    f.sectorsPerCluster = le8(boot, 13);
    f.reservedSectors = le16(boot, 14);
    f.fatCount = le8(boot, 16);
    f.rootEntries = le16(boot, 17);
    // FAT32 is a layout, as the drivers decide it: no 16-bit FAT size and a 32-bit one instead.
    // Its cluster count may be as small as any FAT16's; only FAT12 and FAT16 go by the count.
    const bool fat32 = le16(boot, 22) == 0 && le32(boot, 36) != 0;
    f.sectorsPerFat = fat32 ? le32(boot, 36) : le16(boot, 22);
    f.totalSectors = le16(boot, 19) != 0 ? le16(boot, 19) : le32(boot, 32);
    if (f.sectorsPerFat == 0) return std::nullopt;
    const uint64_t rootSectors =
        (uint64_t{f.rootEntries} * 32 + f.bytesPerSector - 1) / f.bytesPerSector;
    const uint64_t metaSectors = f.reservedSectors + f.fatCount * f.sectorsPerFat + rootSectors;
    if (metaSectors >= f.totalSectors) return std::nullopt;
    f.clusterCount = (f.totalSectors - metaSectors) / f.sectorsPerCluster;
    if (f.clusterCount == 0) return std::nullopt;
    // A FAT16 layout with a FAT32 count has cluster numbers its entries cannot hold; the drivers
    // refuse to mount it.
    if (!fat32 && f.clusterCount >= kFat16Limit) return std::nullopt;
    f.entryBits = fat32 ? 32 : (f.clusterCount < kFat12Limit ? 12 : 16);
    if (entryBytes(f.clusterCount + 2, f.entryBits) > f.sectorsPerFat * f.bytesPerSector)
        return std::nullopt;
    return f;
}

std::optional<VolumeBitmap> readFatBitmap(const VolumeReader& read, const FatLayout& f,
                                          uint64_t volumeBytes) {
    const uint64_t sectorBytes = f.bytesPerSector;
    const uint64_t entryCount = f.clusterCount + 2;  // entries 0 and 1 hold no cluster
    // Whole sectors, so that a sector that cannot be read is always read whole from another copy.
    const uint64_t tableBytes = roundedUp(entryBytes(entryCount, f.entryBits), sectorBytes);
    const uint64_t fatStart = uint64_t{f.reservedSectors} * sectorBytes;
    // A boot sector that puts its first FAT past the volume's end is damaged: that is no table
    // with unreadable sectors. Checked before the FAT's size sizes the bitmap.
    if (fatStart > volumeBytes || tableBytes > volumeBytes - fatStart) return std::nullopt;
    VolumeBitmap bitmap;
    bitmap.bitmapSize = static_cast<int64_t>(f.clusterCount);
    bitmap.bytes.assign((f.clusterCount + 7) / 8, 0);
    UnreadableClusters unreadable;
    std::vector<uint8_t> chunk;
    for (uint64_t at = 0; at < tableBytes; at += kChunkBytes) {
        chunk.resize(static_cast<std::size_t>(std::min(kChunkBytes, tableBytes - at)));
        std::vector<uint64_t> missing =
            readMapSectors(read, fatStart + at, chunk, f.bytesPerSector);
        for (uint64_t copy = 1; copy < f.fatCount && !missing.empty(); ++copy)
            missing = fillFromCopy(read, fatStart + copy * f.sectorsPerFat * sectorBytes + at,
                                   chunk, missing, f.bytesPerSector);
        const uint64_t first = at * 8 / static_cast<uint64_t>(f.entryBits);
        const uint64_t count = std::min<uint64_t>(
            chunk.size() * 8 / static_cast<uint64_t>(f.entryBits), entryCount - first);
        for (uint64_t i = (first == 0 ? 2 : 0); i < count; ++i) {
            if (fatEntry(chunk, i, f.entryBits) == 0) continue;
            const uint64_t bit = first + i - 2;
            bitmap.bytes[bit / 8] = static_cast<uint8_t>(bitmap.bytes[bit / 8] | (1u << (bit % 8)));
        }
        for (const uint64_t sector : missing) {
            const EntryRange entries =
                entriesIn(at + sector * sectorBytes, sectorBytes, f.entryBits, entryCount);
            unreadable.addSector(entries.first - 2, entries.end - 2);
        }
    }
    unreadable.markUsed(bitmap);
    return bitmap;
}

}  // namespace sectorama
