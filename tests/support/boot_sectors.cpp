// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/boot_sectors.h"

#include <algorithm>

namespace sectorama::test {

namespace {

// Stores the low `bytes` bytes of value from `at` on, least significant first; for example put(s,
// 11, 512, 2) writes 0x00 then 0x02.
void put(std::vector<uint8_t>& s, std::size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> bootSector(BootKind kind, uint64_t sectors) {
    std::vector<uint8_t> s(512, 0);
    // Copies exactly eight chars, so each literal passed here is padded with spaces to eight.
    auto text = [&s](std::size_t at, const char* t) {
        std::copy(t, t + 8, s.begin() + static_cast<std::ptrdiff_t>(at));
    };
    text(3, kind == BootKind::Ntfs ? "NTFS    " : "MSDOS5.0");
    put(s, 11, 512, 2);
    s[13] = 8;
    // FAT kinds state the total in the 4-byte field at 32, NTFS in the 8-byte field at 40; Junk
    // states none.
    switch (kind) {
        case BootKind::Fat16:
            put(s, 32, sectors, 4);
            text(54, "FAT16   ");
            break;
        case BootKind::Fat32:
            put(s, 32, sectors, 4);
            text(82, "FAT32   ");
            break;
        case BootKind::Ntfs:
            put(s, 40, sectors, 8);
            break;
        case BootKind::Junk:
            break;
    }
    // Every kind, Junk included, ends with the 0x55 0xAA signature.
    s[510] = 0x55;
    s[511] = 0xAA;
    return s;
}

const char* fsNameOf(BootKind kind) {
    switch (kind) {
        case BootKind::Fat16:
            return "FAT16";
        case BootKind::Fat32:
            return "FAT32";
        case BootKind::Ntfs:
            return "NTFS";
        case BootKind::Junk:
            break;
    }
    return "RAW";
}

}  // namespace sectorama::test
