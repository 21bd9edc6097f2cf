#include "platform/volume/fat_volume.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/volume/le_fields.h"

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

std::optional<VolumeBitmap> readFatBitmap(const VolumeReader& read, const FatLayout& f) {
    const uint64_t entriesPerChunk = kChunkBytes * 8 / static_cast<uint64_t>(f.entryBits);
    const uint64_t entryCount = f.clusterCount + 2;  // entries 0 and 1 hold no cluster
    const uint64_t fatStart = uint64_t{f.reservedSectors} * f.bytesPerSector;
    VolumeBitmap bitmap;
    bitmap.bitmapSize = static_cast<int64_t>(f.clusterCount);
    std::vector<uint8_t> chunk;
    for (uint64_t first = 0; first < entryCount; first += entriesPerChunk) {
        const uint64_t count = std::min(entriesPerChunk, entryCount - first);
        chunk.resize(entryBytes(count, f.entryBits));
        if (read(fatStart + entryBytes(first, f.entryBits), chunk) != chunk.size())
            return std::nullopt;
        // Grown chunk by chunk, so a BPB that claims more than the volume holds fails on a short
        // read before it can size a large allocation.
        const uint64_t lastCluster = first + count - 1;
        bitmap.bytes.resize((lastCluster - 2 + 1 + 7) / 8);
        for (uint64_t i = (first == 0 ? 2 : 0); i < count; ++i) {
            if (fatEntry(chunk, i, f.entryBits) == 0) continue;
            const uint64_t bit = first + i - 2;
            bitmap.bytes[bit / 8] = static_cast<uint8_t>(bitmap.bytes[bit / 8] | (1u << (bit % 8)));
        }
    }
    return bitmap;
}

}  // namespace sectorama
