#include "imaging/image_reach.h"

#include <algorithm>
#include <array>
#include <bit>

#include "platform/volume/fat_volume.h"
#include "platform/volume/ntfs_volume.h"
#include "transfer/transfer_engine.h"

namespace sectorama {

namespace {

int64_t sectorsCovering(uint64_t bytes) {
    return static_cast<int64_t>((bytes + kSectorBytes - 1) / kSectorBytes);
}

// The highest set bit of a volume bitmap; nullopt when no cluster is used.
std::optional<uint64_t> lastUsedCluster(const VolumeBitmap& bitmap) {
    for (std::size_t i = bitmap.bytes.size(); i-- > 0;) {
        if (bitmap.bytes[i] != 0)
            return uint64_t{i} * 8 + static_cast<uint64_t>(std::bit_width(bitmap.bytes[i])) - 1;
    }
    return std::nullopt;
}

// The image as a volume: reads stop at its end, except in the file system's last sector, which a
// truncated image never holds and which the NTFS reader touches only to check that the volume is
// as large as its boot sector says. Anything the allocation needs beyond the end is missing.
VolumeReader imageReader(DeviceHandle& image, uint64_t imageBytes, uint64_t fsEndBytes,
                         uint64_t sectorBytes) {
    return [&image, imageBytes, fsEndBytes, sectorBytes](uint64_t offset,
                                                         std::span<uint8_t> buf) -> std::size_t {
        if (offset >= imageBytes) {
            const bool inLastSector = fsEndBytes >= sectorBytes &&
                                      offset >= fsEndBytes - sectorBytes &&
                                      buf.size() <= fsEndBytes - offset;
            if (!inLastSector) return 0;
            std::fill(buf.begin(), buf.end(), uint8_t{0});
            return buf.size();
        }
        if (!image.seek(offset)) return 0;
        return image.read(buf.first(
            static_cast<std::size_t>(std::min<uint64_t>(buf.size(), imageBytes - offset))));
    };
}

std::optional<ImageReach> fatReach(DeviceHandle& image, uint64_t imageBytes, const FatLayout& fat) {
    const uint64_t fsEnd = fat.totalSectors * fat.bytesPerSector;
    const auto bitmap =
        readFatBitmap(imageReader(image, imageBytes, fsEnd, fat.bytesPerSector), fat);
    if (!bitmap) return std::nullopt;
    const uint64_t rootSectors =
        (uint64_t{fat.rootEntries} * 32 + fat.bytesPerSector - 1) / fat.bytesPerSector;
    const uint64_t dataStart = fat.reservedSectors + fat.fatCount * fat.sectorsPerFat + rootSectors;
    const auto last = lastUsedCluster(*bitmap);
    const uint64_t usedEnd = dataStart + (last ? (*last + 1) * fat.sectorsPerCluster : 0);
    return ImageReach{sectorsCovering(usedEnd * fat.bytesPerSector), sectorsCovering(fsEnd)};
}

std::optional<ImageReach> ntfsReach(DeviceHandle& image, uint64_t imageBytes,
                                    const NtfsLayout& ntfs) {
    const uint64_t fsEnd = ntfs.totalSectors * ntfs.bytesPerSector;
    const auto bitmap =
        readNtfsBitmap(imageReader(image, imageBytes, fsEnd, ntfs.bytesPerSector), ntfs);
    if (!bitmap) return std::nullopt;
    const auto last = lastUsedCluster(*bitmap);
    const uint64_t usedEnd = last ? (*last + 1) * ntfs.clusterBytes() : 0;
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
