// SPDX-License-Identifier: GPL-3.0-or-later
// The 128-bit counters NVMe drives keep, exactly: read from their little-endian bytes, written and
// read back as decimal text, never rounded through a double or cut to 64 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sectorama {

struct Uint128 {
    uint64_t low = 0;
    uint64_t high = 0;
    bool operator==(const Uint128&) const = default;
    bool fitsIn64() const { return high == 0; }
};

// The 16 bytes at `offset`, least significant first; bytes past the span's end read as zero.
Uint128 le128(std::span<const uint8_t> bytes, std::size_t offset);

// The exact decimal digits, without leading zeros ("0" for zero).
std::string decimalText(Uint128 value);

// Decimal digits only (no sign, no blanks), at most 2^128 - 1; nullopt otherwise.
std::optional<Uint128> parseDecimal128(std::string_view text);

}  // namespace sectorama
