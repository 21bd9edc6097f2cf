// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volume/volume_usage.h"

#include <array>
#include <variant>

#include "platform/volume/fat_volume.h"
#include "platform/volume/ntfs_volume.h"

namespace sectorama {

namespace {

// Only the first 512 bytes are read, whatever logical sector size the volume uses.
constexpr std::size_t kBootSectorBytes = 512;

using Layout = std::variant<std::monostate, FatLayout, NtfsLayout>;

// NTFS is asked first: its boot sector names itself at offset 3, which a FAT one never does.
Layout detectLayout(const VolumeReader& read) {
    std::array<uint8_t, kBootSectorBytes> boot{};
    // A short read counts as unrecognised, the same as a boot sector of no known file system.
    if (read(0, boot) != boot.size()) return {};
    if (auto ntfs = ntfsLayout(boot)) return *ntfs;
    if (auto fat = fatLayout(boot)) return *fat;
    return {};
}

}  // namespace

std::string detectFsName(const VolumeReader& read) {
    // Each of the three public functions reads and parses the boot sector again through the
    // reader; nothing is kept between calls.
    const Layout layout = detectLayout(read);
    if (std::holds_alternative<NtfsLayout>(layout)) return "NTFS";
    // An entry width of 32 is FAT32; any other width the FAT parser reports is shown as plain FAT.
    if (const auto* fat = std::get_if<FatLayout>(&layout))
        return fat->entryBits == 32 ? "FAT32" : "FAT";
    return {};
}

std::optional<uint64_t> readTotalClusters(const VolumeReader& read) {
    const Layout layout = detectLayout(read);
    if (const auto* ntfs = std::get_if<NtfsLayout>(&layout)) return ntfs->clusterCount;
    if (const auto* fat = std::get_if<FatLayout>(&layout)) return fat->clusterCount;
    return std::nullopt;
}

std::optional<VolumeBitmap> readVolumeBitmap(const VolumeReader& read, uint64_t volumeBytes) {
    const Layout layout = detectLayout(read);
    // The layout found in the boot sector goes to its format's own map reader, together with the
    // volume's size.
    if (const auto* ntfs = std::get_if<NtfsLayout>(&layout))
        return readNtfsBitmap(read, *ntfs, volumeBytes);
    if (const auto* fat = std::get_if<FatLayout>(&layout))
        return readFatBitmap(read, *fat, volumeBytes);
    return std::nullopt;
}

}  // namespace sectorama
