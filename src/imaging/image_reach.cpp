// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/image_reach.h"

#include <algorithm>
#include <array>

#include "platform/volume/fat_volume.h"
#include "platform/volume/map_reads.h"
#include "platform/volume/ntfs_volume.h"
#include "transfer/transfer_engine.h"

namespace sectorama {

namespace {

int64_t sectorsCovering(uint64_t bytes) {
    return static_cast<int64_t>((bytes + kSectorBytes - 1) / kSectorBytes);
}

// The count of `bytes` (read at image offset `offset`) in front of the first whole image sector
// of 0xF6 filler: what the copy put where it could not read the volume.
std::size_t bytesBeforeFiller(std::span<const uint8_t> bytes, uint64_t offset) {
    const uint64_t lead = (kSectorBytes - offset % kSectorBytes) % kSectorBytes;
    for (uint64_t at = lead; at + kSectorBytes <= bytes.size(); at += kSectorBytes) {
        const auto sector = bytes.subspan(static_cast<std::size_t>(at), kSectorBytes);
        if (std::all_of(sector.begin(), sector.end(),
                        [](uint8_t b) { return b == kUnreadableFill; }))
            return static_cast<std::size_t>(at);
    }
    return bytes.size();
}

// The image as a volume: reads stop at its end, and before a sector the copy could not read (so
// that a FAT sector lost in the first copy is taken from the next, as on the volume). What the
// allocation cannot tell then counts as used.
VolumeReader imageReader(DeviceHandle& image, uint64_t imageBytes) {
    return [&image, imageBytes](uint64_t offset, std::span<uint8_t> buf) -> std::size_t {
        if (offset >= imageBytes || !image.seek(offset)) return 0;
        const std::size_t got = image.read(buf.first(
            static_cast<std::size_t>(std::min<uint64_t>(buf.size(), imageBytes - offset))));
        return bytesBeforeFiller(buf.first(got), offset);
    };
}

// The image must hold the first FAT: an image that ends before it is not one whose FAT has
// unreadable sectors.
std::optional<ImageReach> fatReach(DeviceHandle& image, uint64_t imageBytes, const FatLayout& fat) {
    const uint64_t fsEnd = fat.totalSectors * fat.bytesPerSector;
    const auto bitmap = readFatBitmap(imageReader(image, imageBytes), fat, imageBytes);
    if (!bitmap) return std::nullopt;
    const uint64_t rootSectors =
        (uint64_t{fat.rootEntries} * 32 + fat.bytesPerSector - 1) / fat.bytesPerSector;
    const uint64_t dataStart = fat.reservedSectors + fat.fatCount * fat.sectorsPerFat + rootSectors;
    const uint64_t usedEnd = dataStart + usedClustersEnd(bitmap->bytes) * fat.sectorsPerCluster;
    return ImageReach{sectorsCovering(usedEnd * fat.bytesPerSector), sectorsCovering(fsEnd)};
}

// The image stands for the whole file system, which a truncated image only begins.
std::optional<ImageReach> ntfsReach(DeviceHandle& image, uint64_t imageBytes,
                                    const NtfsLayout& ntfs) {
    const uint64_t fsEnd = ntfs.totalSectors * ntfs.bytesPerSector;
    const auto bitmap = readNtfsBitmap(imageReader(image, imageBytes), ntfs, fsEnd);
    if (!bitmap) return std::nullopt;
    const uint64_t usedEnd = usedClustersEnd(bitmap->bytes) * ntfs.clusterBytes();
    return ImageReach{sectorsCovering(usedEnd), sectorsCovering(fsEnd)};
}

}  // namespace

std::optional<ImageReach> readImageReach(DeviceHandle& image, int64_t imageSectors) {
    const std::optional<uint64_t> size = image.size();
    if (!size || imageSectors <= 0) return std::nullopt;
    const uint64_t imageBytes =
        std::min<uint64_t>(*size, static_cast<uint64_t>(imageSectors) * kSectorBytes);
    std::array<uint8_t, kSectorBytes> boot{};
    if (imageBytes < boot.size() || !image.seek(0) || image.read(boot) != boot.size())
        return std::nullopt;
    if (const auto ntfs = ntfsLayout(boot)) return ntfsReach(image, imageBytes, *ntfs);
    if (const auto fat = fatLayout(boot)) return fatReach(image, imageBytes, *fat);
    return std::nullopt;
}

std::optional<std::string> incompleteImageRefusal(DeviceHandle& image, int64_t imageSectors,
                                                  bool complete) {
    const std::optional<uint64_t> size = image.size();
    const int64_t wholeSectors =
        size ? std::min(imageSectors, static_cast<int64_t>(*size / kSectorBytes)) : 0;
    const std::string ends = "The image file ends at sector " + std::to_string(wholeSectors);
    const std::string nothing = "\r\nIt is incomplete and is not restored; nothing was written.";
    const std::optional<ImageReach> reach = readImageReach(image, imageSectors);
    if (!reach) {
        return ends +
               ", and the allocation of its file system (its FAT or NTFS $Bitmap) cannot be read "
               "from it." +
               nothing;
    }
    if (complete && wholeSectors < reach->fileSystemEndSectors) {
        return ends + ", before the end of its file system at sector " +
               std::to_string(reach->fileSystemEndSectors) + "." + nothing;
    }
    if (wholeSectors < reach->usedEndSectors) {
        return ends + ", before the end of its last used cluster at sector " +
               std::to_string(reach->usedEndSectors) + "." + nothing;
    }
    return std::nullopt;
}

}  // namespace sectorama
