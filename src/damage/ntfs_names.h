// SPDX-License-Identifier: GPL-3.0-or-later
// NTFS names: file references, UTF-16LE text, and the $FILE_NAME value that MFT records and
// folder indexes both carry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sectorama {

// A file reference: the record number in the low 48 bits, its sequence number above.
inline uint64_t recordOf(uint64_t reference) {
    return reference & 0xFFFF'FFFF'FFFFu;
}
inline uint16_t sequenceOf(uint64_t reference) {
    return static_cast<uint16_t>(reference >> 48);
}

// UTF-16LE as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16le(std::span<const uint8_t> bytes);

struct NtfsFileName {
    uint64_t parent = 0;  // the folder's file reference
    uint8_t nameSpace = 0;
    bool folder = false;
    std::string name;
};

// A $FILE_NAME value; nullopt when its name runs past the value.
std::optional<NtfsFileName> decodeFileName(std::span<const uint8_t> value);

// How much a name in this namespace is preferred as the one to show: Win32 names (and names that
// are both Win32 and DOS) first, POSIX next, DOS short names last.
int nameRank(uint8_t nameSpace);

}  // namespace sectorama
