// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/run_damage.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "damage/damage_text.h"
#include "damage/map_unreadable.h"
#include "damage/volume_sources.h"

namespace sectorama {
namespace {

constexpr int64_t kSector = 512;

uint32_t le32(const std::array<uint8_t, 512>& s, std::size_t at) {
    return static_cast<uint32_t>(s[at]) | static_cast<uint32_t>(s[at + 1]) << 8 |
           static_cast<uint32_t>(s[at + 2]) << 16 | static_cast<uint32_t>(s[at + 3]) << 24;
}

// A truncated image seen as its whole file system: past the image's end, zeros.
class WholeFileSystem final : public VolumeBytes {
  public:
    WholeFileSystem(VolumeBytes& image, int64_t size) : image_(image), size_(size) {}
    int64_t size() const override { return size_; }
    bool read(int64_t offset, std::span<uint8_t> out) override {
        const auto length = static_cast<int64_t>(out.size());
        if (offset < 0 || offset + length > size_) return false;
        const int64_t inImage = std::clamp<int64_t>(image_.size() - offset, 0, length);
        const auto split = static_cast<std::size_t>(inImage);
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(split), out.end(), uint8_t{0});
        return split == 0 || image_.read(offset, out.first(split));
    }

  private:
    VolumeBytes& image_;
    int64_t size_;
};

// Only volumes of a kind the walkers read are reported; another file system is no damage found.
// The map covers `mapped` bytes of the volume from `offset` on.
void addReport(std::vector<VolumeDamage>& out, std::string volume, VolumeBytes& bytes,
               const RescueMap& map, int64_t offset, int64_t mapped) {
    const VolumeUnreadable unreadable = unreadableOnVolume(map, offset, mapped);
    if (!unreadable.bytes) return;
    DamageReport report = damagedFiles(bytes, *unreadable.bytes);
    if (!report.kind) return;
    out.push_back({std::move(volume), std::move(report)});
}

}  // namespace

bool leftUnread(const RescueMap& map) {
    for (const MapArea& area : map.areas) {
        if (area.status != AreaStatus::Finished && area.sizeBytes != 0) return true;
    }
    return false;
}

std::vector<VolumeDamage> imageRunDamage(Platform& platform, const RescueMap& map,
                                         const std::string& drive, const std::string& imagePath,
                                         int64_t fileSystemBytes) {
    std::vector<VolumeDamage> out;
    if (!leftUnread(map)) return out;
    OpenedVolume image = openImageVolume(platform, imagePath);
    if (!image.volume) return out;
    const int64_t imaged = image.volume->size();
    WholeFileSystem whole(*image.volume, std::max(imaged, fileSystemBytes));
    addReport(
        out, drive, whole, map, 0,
        std::min<int64_t>(
            imaged, map.areas.empty() ? 0 : static_cast<int64_t>(map.areas.back().endBytes())));
    return out;
}

std::vector<VolumeDamage> diskRunDamage(Platform& platform, const RescueMap& map,
                                        const std::string& diskNumber) {
    std::vector<VolumeDamage> out;
    if (!leftUnread(map)) return out;
    OpenedVolume disk = openDiskVolume(platform, diskNumber, 0);
    if (!disk.volume) return out;
    const int64_t diskBytes = disk.volume->size();
    std::array<uint8_t, 512> mbr{};
    // A master boot record that was not read tells nothing of the partitions.
    const VolumeUnreadable first = unreadableOnVolume(map, 0, kSector);
    if (!first.bytes || first.bytes->any(0, kSector) || !disk.volume->read(0, mbr) ||
        mbr[510] != 0x55 || mbr[511] != 0xAA) {
        return out;
    }
    disk.volume.reset();
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t entry = 446 + 16 * i;
        const uint8_t type = mbr[entry + 4];
        // Empty, extended (its logical drives are not followed) or a GPT disk's protective entry.
        if (type == 0 || type == 0x05 || type == 0x0F || type == 0x85 || type == 0xEE) continue;
        const int64_t start = int64_t{le32(mbr, entry + 8)} * kSector;
        const int64_t size = int64_t{le32(mbr, entry + 12)} * kSector;
        if (start <= 0 || size <= 0 || start + size > diskBytes) continue;
        OpenedVolume part = openDiskVolume(platform, diskNumber, start);
        if (!part.volume) continue;
        addReport(out, "disk " + diskNumber + ", partition " + std::to_string(i + 1), *part.volume,
                  map, start, size);
    }
    return out;
}

void logDamage(OperationView& view, const std::vector<VolumeDamage>& volumes) {
    if (volumes.empty()) return;
    view.log("Damaged files: " + std::to_string(damagedEntryCount(volumes)));
    for (const VolumeDamage& volume : volumes) {
        view.log(volumePrefix(volume.volume) + damageSummary(volume.report));
    }
}

}  // namespace sectorama
