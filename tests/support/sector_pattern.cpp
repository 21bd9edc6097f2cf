// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/sector_pattern.h"

#include <fstream>

namespace sectorama::test {

std::vector<uint8_t> patternSector(uint64_t sector) {
    std::vector<uint8_t> bytes(512);
    for (std::size_t j = 0; j < bytes.size(); ++j) {
        // Byte j of the first 8 holds bits 8j..8j+7 of the sector number. The rest is (sector*31 +
        // j) mod 241, at most 240 and so never 0xF6 (246). For example, sector 1, byte 8 gives (31
        // + 8) % 241 = 39.
        bytes[j] = j < 8 ? static_cast<uint8_t>(sector >> (8 * j))
                         : static_cast<uint8_t>((sector * 31 + j) % 241);
    }
    return bytes;
}

std::vector<uint8_t> patternSectors(uint64_t first, uint64_t count) {
    std::vector<uint8_t> out;
    out.reserve(count * 512);
    for (uint64_t s = first; s < first + count; ++s) {
        const auto sector = patternSector(s);
        out.insert(out.end(), sector.begin(), sector.end());
    }
    return out;
}

void writePatternImage(const std::filesystem::path& file, uint64_t sectors, uint64_t patterned) {
    {
        // The inner block closes the stream, so its bytes reach the file before resize_file
        // changes the length.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const auto bytes = patternSectors(0, patterned);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // resize_file pads with zeros up to sectors * 512, or cuts the file short when patterned
    // exceeds sectors.
    std::filesystem::resize_file(file, sectors * 512);
}

std::vector<uint8_t> noise(std::size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        // A linear congruential step that wraps modulo 2^32. The top byte is taken because the low
        // bits of such a generator repeat with short periods.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

}  // namespace sectorama::test
