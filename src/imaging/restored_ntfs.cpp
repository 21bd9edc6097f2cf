// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/restored_ntfs.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/volume/sector_units.h"

namespace sectorama {

namespace {

// NTFS keeps its backup in one of its own sectors, of one of these sizes.
constexpr std::array<uint32_t, 4> kNtfsSectorBytes{512, 1024, 2048, 4096};

}  // namespace

// Reads one transfer sector from offset 0. A failed seek or a short read gives nullopt instead of
// a layout decoded from partial bytes.
std::optional<NtfsLayout> imageNtfsLayout(DeviceHandle& image) {
    std::array<uint8_t, kTransferSectorBytes> sector{};
    if (!image.seek(0) || image.read(sector) != sector.size()) return std::nullopt;
    return ntfsLayout(sector);
}

std::optional<int64_t> partitionFillingSize(const NtfsLayout& restored, uint64_t partitionBytes) {
    const uint64_t sectors = partitionBytes / restored.bytesPerSector;
    // The partition's last sector is kept for the backup boot sector, so the file system may take
    // sectors - 1. The sectors < 1 test keeps that subtraction from wrapping. Example: 4096-byte
    // sectors on 1,048,576 bytes give 256 sectors. A 200-sector file system becomes 255 × 4096 /
    // 512 = 2040, while a 255-sector one gives nullopt.
    if (sectors < 1 || sectors - 1 <= restored.totalSectors) return std::nullopt;
    return static_cast<int64_t>((sectors - 1) * restored.bytesPerSector / kTransferSectorBytes);
}

bool clearFormerBackupBootSector(DeviceHandle& reading, DeviceHandle& writing) {
    const std::optional<uint64_t> size = reading.size();
    const uint64_t tailBytes = kNtfsSectorBytes.back();
    // When the size is unknown or smaller than the largest NTFS sector, there is no tail to look
    // at, and that counts as success.
    if (!size || *size < tailBytes) return true;
    std::vector<uint8_t> tail(tailBytes);
    if (!reading.seek(*size - tailBytes) || reading.read(tail) != tail.size()) return true;
    // Each size is tried on that many bytes at the end of the tail. A layout counts only when its
    // own bytes-per-sector equals the size it was found at, and the first such size, smallest
    // first, wins.
    for (const uint32_t sectorBytes : kNtfsSectorBytes) {
        const auto former = ntfsLayout(std::span(tail).last(sectorBytes));
        if (!former || former->bytesPerSector != sectorBytes) continue;
        // The device writes whole logical sectors.
        const uint64_t bytes = std::max<uint64_t>(sectorBytes, writing.logicalSectorBytes());
        // The zeroed span covers at least one NTFS sector and one logical sector, and it always
        // ends at the volume's end.
        const std::vector<uint8_t> zeros(bytes, 0);
        return writing.seek(*size - bytes) && writing.write(zeros) == zeros.size();
    }
    return true;
}

}  // namespace sectorama
