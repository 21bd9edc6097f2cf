// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volume/restore_marker.h"

#include <algorithm>
#include <string_view>

#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

constexpr std::string_view kMarkerText = "SECTORAMA RESTORE IN PROGRESS";
constexpr std::size_t kFormerNameAt = 32;
constexpr std::size_t kFormerNameBytes = 8;
constexpr std::size_t kFormerSectorsAt = 40;
constexpr std::size_t kNoteAt = 96;
constexpr std::string_view kNote =
    "This volume was being restored from an image, and the restore did not finish. "
    "Restore the image onto it again in full.";

// Each call writes a fixed text at a fixed offset, and every one of them ends inside the 512
// bytes.
void put(std::span<uint8_t> sector, std::size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), sector.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::array<uint8_t, kRestoreMarkerBytes> restoreMarkerSector(const RestoreMarker& marker) {
    // Zero-initialized, so the bytes between fields and the last two bytes, where a boot sector's
    // 55 AA would be, stay zero.
    std::array<uint8_t, kRestoreMarkerBytes> sector{};
    put(sector, 0, kMarkerText);
    // Truncated to 8 bytes and padded with spaces: "NTFS" is stored as "NTFS" followed by four
    // spaces.
    std::string name = marker.formerFileSystem.substr(0, kFormerNameBytes);
    name.resize(kFormerNameBytes, ' ');
    put(sector, kFormerNameAt, name);
    // The size is written as 8 little-endian bytes at offsets 40 to 47 and read back with le64.
    for (std::size_t i = 0; i < 8; ++i)
        sector[kFormerSectorsAt + i] = static_cast<uint8_t>(marker.formerSectors >> (8 * i));
    put(sector, kNoteAt, kNote);
    return sector;
}

std::optional<RestoreMarker> readRestoreMarker(std::span<const uint8_t> sector) {
    if (sector.size() < kRestoreMarkerBytes ||
        !std::equal(kMarkerText.begin(), kMarkerText.end(), sector.begin()))
        return std::nullopt;
    RestoreMarker marker;
    const auto name = sector.subspan(kFormerNameAt, kFormerNameBytes);
    marker.formerFileSystem.assign(name.begin(), name.end());
    // Trailing spaces are stripped, so "NTFS" round-trips, and a name of only spaces becomes
    // empty.
    const std::size_t end = marker.formerFileSystem.find_last_not_of(' ');
    marker.formerFileSystem.resize(end == std::string::npos ? 0 : end + 1);
    marker.formerSectors = le64(sector, kFormerSectorsAt);
    return marker;
}

bool holdsInterruptedRestore(const VolumeReader& read) {
    std::array<uint8_t, kRestoreMarkerBytes> sector{};
    // A short read of sector 0 counts as no marker.
    return read(0, sector) == sector.size() && readRestoreMarker(sector).has_value();
}

}  // namespace sectorama
