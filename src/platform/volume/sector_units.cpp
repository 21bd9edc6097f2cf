// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volume/sector_units.h"

#include <bit>

namespace sectorama {

namespace {

constexpr uint32_t kMinSectorBytes = 256;
constexpr uint32_t kMaxSectorBytes = 4096;
constexpr uint8_t kLargestPlainCount = 0x80;
constexpr unsigned kLargestClusterExponent = 16;

}  // namespace

// A power of two inside the bounds, so only 256, 512, 1024, 2048 and 4096 pass; has_single_bit
// also turns away 0 and sizes such as 520.
bool isSectorSize(uint16_t field) {
    return std::has_single_bit(field) && field >= kMinSectorBytes && field <= kMaxSectorBytes;
}

uint32_t logicalSectorBytes(uint16_t field) {
    // A field that is no sector size falls back to 512, so the counts that follow are left as they
    // are.
    return isSectorSize(field) ? field : kTransferSectorBytes;
}

std::optional<uint64_t> ntfsSectorsPerCluster(uint8_t field) {
    if (field == 0) return std::nullopt;
    if (field <= kLargestPlainCount) return field;
    // Only bytes above 0x80 get here, so the exponent runs from 1 to 127; 0xF8 gives 8 (256
    // sectors), 0xF0 gives 16 (65536 sectors), and anything below 0xF0 is refused.
    const unsigned exponent = 256u - field;
    if (exponent > kLargestClusterExponent) return std::nullopt;
    return uint64_t{1} << exponent;
}

uint64_t toVolumeSectors(uint64_t transferSectors, uint16_t bytesPerSectorField) {
    const uint32_t bytesPerSector = logicalSectorBytes(bytesPerSectorField);
    // Sectors of 256 bytes double the count (100 become 200); 4096-byte sectors divide it by 8 and
    // drop the remainder (100 become 12).
    if (bytesPerSector <= kTransferSectorBytes)
        return transferSectors * (kTransferSectorBytes / bytesPerSector);
    return transferSectors / (bytesPerSector / kTransferSectorBytes);
}

}  // namespace sectorama
