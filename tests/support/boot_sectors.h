// SPDX-License-Identifier: GPL-3.0-or-later
// Boot sectors that the decoders take for a FAT16, FAT32 or NTFS file system of a given size,
// or for none of them.
#pragma once

#include <cstdint>
#include <vector>

namespace sectorama::test {

enum class BootKind { Fat16, Fat32, Ntfs, Junk };

// 512 bytes stating `sectors` total sectors in the kind's own field.
std::vector<uint8_t> bootSector(BootKind kind, uint64_t sectors);

// The name the system reports for a volume of the kind ("FAT16", "FAT32", "NTFS", "RAW").
const char* fsNameOf(BootKind kind);

}  // namespace sectorama::test
