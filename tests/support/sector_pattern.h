// SPDX-License-Identifier: GPL-3.0-or-later
// Image files whose sectors can be told apart: sector i starts with i as a 64-bit little-endian
// number, the rest a pattern that depends on i and never equals the 0xF6 filler.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sectorama::test {

std::vector<uint8_t> patternSector(uint64_t sector);
// Sectors first .. first + count - 1 of the pattern, back to back.
std::vector<uint8_t> patternSectors(uint64_t first, uint64_t count);

// `count` bytes that look random, the same for the same seed.
std::vector<uint8_t> noise(std::size_t count, uint32_t seed);

// A sparse file of `sectors` sectors whose first `patterned` sectors hold the pattern.
void writePatternImage(const std::filesystem::path& file, uint64_t sectors, uint64_t patterned);

}  // namespace sectorama::test
