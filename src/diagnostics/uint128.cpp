// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/uint128.h"

#include <algorithm>
#include <array>

#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

using Wide = unsigned __int128;

// The high half is shifted into the top 64 bits and OR-ed with the low half.
Wide wide(Uint128 value) {
    return static_cast<Wide>(value.high) << 64 | value.low;
}

// Truncating to 64 bits gives the low half; shifting right by 64 gives the high half.
Uint128 narrow(Wide value) {
    return {static_cast<uint64_t>(value), static_cast<uint64_t>(value >> 64)};
}

}  // namespace

Uint128 le128(std::span<const uint8_t> bytes, std::size_t offset) {
    // An offset past the end gives zero rather than a partial read.
    if (offset > bytes.size()) return {};
    std::array<uint8_t, 16> field{};
    const std::span<const uint8_t> rest = bytes.subspan(offset);
    // Copies at most 16 bytes into a zeroed buffer: with 3 bytes left, the upper 13 bytes read as
    // zero.
    std::copy_n(rest.begin(), std::min(rest.size(), field.size()), field.begin());
    return {le64(field, 0), le64(field, 8)};
}

std::string decimalText(Uint128 value) {
    Wide rest = wide(value);
    std::string digits;
    // A do-while loop, so zero still yields one digit, "0".
    do {
        digits += static_cast<char>('0' + static_cast<int>(rest % 10));
        rest /= 10;
    } while (rest != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::optional<Uint128> parseDecimal128(std::string_view text) {
    if (text.empty()) return std::nullopt;
    constexpr Wide kMax = ~Wide{0};
    Wide value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<unsigned>(c - '0');
        // value·10 + digit fits only when value ≤ (max − digit)/10, so overflow is refused before
        // it can wrap.
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return narrow(value);
}

}  // namespace sectorama
