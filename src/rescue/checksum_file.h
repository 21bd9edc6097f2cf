// SPDX-License-Identifier: GPL-3.0-or-later
// Checksum files in the layout sha256sum writes and `sha256sum -c` checks: one line per file,
// "<64 hex digits>  <file name>"; a name holding a backslash, line feed or carriage return is
// written escaped ("\\", "\n", "\r") on a line that starts with a backslash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rescue/sha256.h"

namespace sectorama {

struct ChecksumEntry {
    Sha256Digest digest{};
    std::string fileName;
    bool operator==(const ChecksumEntry&) const = default;
};

// One line, line feed included.
std::string checksumLine(const ChecksumEntry& entry);

struct ChecksumFileParse {
    std::vector<ChecksumEntry> entries;
    int64_t line = 0;     // where the problem is
    std::string problem;  // empty when every line was read
};

// Text and binary mode lines ("  " or " *" before the name); blank lines and lines starting
// with '#' are passed over.
ChecksumFileParse parseChecksumFile(std::string_view text);

}  // namespace sectorama
