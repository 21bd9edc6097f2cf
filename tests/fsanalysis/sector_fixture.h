// SPDX-License-Identifier: GPL-3.0-or-later
// A 512-byte boot sector built field by field for the decoder tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sectorama::test {

// Setters return *this so that a sector can be built in one chained expression; bytes start all
// zero, so unset fields read as 0.
class SectorFixture {
  public:
    SectorFixture& put8(std::size_t at, uint8_t v) { return put(at, v, 1); }
    SectorFixture& put16(std::size_t at, uint16_t v) { return put(at, v, 2); }
    SectorFixture& put32(std::size_t at, uint32_t v) { return put(at, v, 4); }
    SectorFixture& put64(std::size_t at, uint64_t v) { return put(at, v, 8); }
    // Copies s without a terminator or padding; the caller keeps at + s.size() within 512.
    SectorFixture& text(std::size_t at, std::string_view s) {
        std::memcpy(bytes.data() + at, s.data(), s.size());
        return *this;
    }
    std::array<uint8_t, 512> bytes{};

  private:
    // Writes n bytes lowest first (little-endian): put16(11, 0x0200) stores 0x00 at 11 and 0x02 at
    // 12. The value is truncated to n bytes, and at + n must not pass 512.
    SectorFixture& put(std::size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        return *this;
    }
};

}  // namespace sectorama::test
