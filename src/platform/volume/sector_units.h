// SPDX-License-Identifier: GPL-3.0-or-later
// A boot sector counts in its volume's own logical sectors (512 to 4096 bytes) and, on NTFS, in
// clusters whose size byte may be an exponent. Every count the program moves is in 512-byte
// sectors, so these turn the one into the other.
#pragma once

#include <cstdint>
#include <optional>

namespace sectorama {

// The unit of every sector count and offset the program moves.
inline constexpr uint32_t kTransferSectorBytes = 512;

// True for the sector sizes the drivers mount: a power of two from 256 to 4096 bytes.
bool isSectorSize(uint16_t bytesPerSectorField);

// The bytes per sector a boot sector's field (offset 11) stands for. A value that is no sector
// size is a damaged field and counts as 512, the size every count was taken in before the
// field was read at all.
uint32_t logicalSectorBytes(uint16_t bytesPerSectorField);

// NTFS's sectors-per-cluster byte (offset 13): up to 0x80 the count itself; above it, as Windows
// writes for clusters of 128 KiB and more, the cluster is 2^(256 - n) sectors. nullopt for 0 and
// for exponents that give clusters beyond any volume (more than 2^16 sectors).
std::optional<uint64_t> ntfsSectorsPerCluster(uint8_t field);

// A size in 512-byte sectors as the volume's own sector count, for writing back into a boot
// sector (NTFS's total at offset 40): the whole logical sectors, of the size the boot sector's
// field gives (logicalSectorBytes), that fit into it.
uint64_t toVolumeSectors(uint64_t transferSectors, uint16_t bytesPerSectorField);

}  // namespace sectorama
