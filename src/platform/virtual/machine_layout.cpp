// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/machine_layout.h"

#include <fstream>

#include "platform/common/disk_geometry.h"

namespace sectorama {

namespace {

// The sector size used for partition offsets and for worked-out geometry, whatever a disk's
// configured bytes per sector.
constexpr uint64_t kSector = 512;

// The MBR partition fields used here: type, first sector and sector count.
struct PartitionEntry {
    uint8_t type = 0;
    uint64_t firstSector = 0;
    uint64_t sectorCount = 0;
};

// Reads the first 512 bytes of the image. Entry N starts at 0x1BE + 16 x (N - 1), so partition 2
// starts at 0x1CE; the type is at +4, and the little-endian first sector and count are at +8 and
// +12. An image shorter than 512 bytes gives nullopt.
std::optional<PartitionEntry> readPartitionEntry(const std::filesystem::path& image,
                                                 int partition) {
    std::ifstream in(image, std::ios::binary);
    uint8_t mbr[512] = {};
    if (!in.read(reinterpret_cast<char*>(mbr), sizeof mbr)) return std::nullopt;
    const std::size_t at = 0x1BE + 16 * static_cast<std::size_t>(partition - 1);
    const auto le32 = [&](std::size_t o) {
        return static_cast<uint64_t>(mbr[o]) | static_cast<uint64_t>(mbr[o + 1]) << 8 |
               static_cast<uint64_t>(mbr[o + 2]) << 16 | static_cast<uint64_t>(mbr[o + 3]) << 24;
    };
    return PartitionEntry{mbr[at + 4], le32(at + 8), le32(at + 12)};
}

// A size that cannot be read counts as 0 bytes.
uint64_t fileSize(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

}  // namespace

// Disks come first, so the volumes that are partitions can find their disk's layout. The config
// must have passed readMachineConfig's checks: `at()` below relies on every named disk existing.
MachineLayoutResult layOutMachine(const MachineConfig& config) {
    MachineLayout layout;
    const std::string iniFile = config.iniFile.string();
    std::map<std::filesystem::path, std::shared_ptr<ImageFaults>> faultsByImage;
    // One ImageFaults per image path as given, so a disk and a volume naming the same path share
    // their fault ranges and their remap state.
    const auto faultsOf = [&](const std::filesystem::path& image) {
        auto& f = faultsByImage[image];
        if (!f) f = std::make_shared<ImageFaults>();
        return f;
    };
    for (const auto& [n, disk] : config.disks) {
        DeviceLayout d{disk.image, 0, fileSize(disk.image), {}, faultsOf(disk.image)};
        // An explicit geometry is used as given; otherwise one is worked out from the image size
        // in 512-byte sectors.
        d.geometry = disk.geometry.value_or(synthesiseGeometry(d.byteLength, kSector, false));
        d.open = disk.faults.open;
        d.lockOk = disk.faults.lockOk;
        d.mounted = disk.faults.mounted;
        // An explicit geometry is the disk's capacity, whatever the size of the image behind it.
        d.capacityBytes = disk.geometry ? static_cast<uint64_t>(d.geometry.cylinders) *
                                              d.geometry.tracksPerCylinder *
                                              d.geometry.sectorsPerTrack * d.geometry.bytesPerSector
                                        : d.byteLength;
        d.faults->unreadable.addShifted(disk.faults.unreadable, 0);
        d.faults->unwritable.addShifted(disk.faults.unwritable, 0);
        // The remap state is created once per shared faults object, so a second disk on the same
        // image reuses it.
        if (disk.remap && !d.faults->remap) d.faults->remap = std::make_shared<LiveRemap>();
        layout.disks[n] = d;
    }
    for (const auto& [letter, volume] : config.volumes) {
        DeviceLayout v;
        if (volume.image) {
            v = {*volume.image, 0, fileSize(*volume.image), {}, faultsOf(*volume.image)};
            v.geometry = synthesiseGeometry(v.byteLength, kSector, false);
        } else {
            const DeviceLayout& disk = layout.disks.at(*volume.disk);
            const auto entry = readPartitionEntry(disk.image, volume.partition);
            const std::string where = iniFile + ":" + std::to_string(volume.partitionLine) + ": ";
            const std::string what = "partition " + std::to_string(volume.partition) + " of disk " +
                                     std::to_string(*volume.disk);
            if (!entry)
                return {std::nullopt,
                        where + "disk " + std::to_string(*volume.disk) + " has no partition table"};
            if (entry->type == 0 || entry->sectorCount == 0)
                return {std::nullopt, where + what + " is empty"};
            // The partition must end within the image file. For example, first sector 2048 and
            // count 4096 end at 6144 x 512 = 3,145,728 bytes, which the file length must reach.
            if ((entry->firstSector + entry->sectorCount) * kSector > disk.byteLength)
                return {std::nullopt, where + what + " lies beyond the end of its image"};
            // A partition is a window on the disk's image: it starts at the entry's first byte,
            // takes the disk's geometry, and shares the disk's faults object.
            v = {disk.image, entry->firstSector * kSector, entry->sectorCount * kSector,
                 disk.geometry, disk.faults};
        }
        v.open = volume.faults.open;
        v.lockOk = volume.faults.lockOk;
        v.mounted = volume.faults.mounted;
        // A volume always reports its own byte length, whether it is a partition or a standalone
        // image.
        v.capacityBytes = v.byteLength;
        // A volume's ranges are given in its own sector numbers; passing the volume's first sector
        // on the image places them in the shared image-wide ranges. A standalone image starts at
        // 0.
        const uint64_t firstSector = v.firstByte / kSector;
        v.faults->unreadable.addShifted(volume.faults.unreadable, firstSector);
        v.faults->unwritable.addShifted(volume.faults.unwritable, firstSector);
        layout.volumes[letter] = v;
    }
    // Each host file gets its own faults object, stored under its weakly canonical path; a failure
    // while making the path canonical is not reported.
    for (const auto& [name, file] : config.files) {
        auto faults = std::make_shared<ImageFaults>();
        faults->unreadable.addShifted(file.unreadable, 0);
        faults->unwritable.addShifted(file.unwritable, 0);
        std::error_code ec;
        layout.fileFaults[std::filesystem::weakly_canonical(file.path, ec)] = std::move(faults);
    }
    return {std::move(layout), {}};
}

}  // namespace sectorama
