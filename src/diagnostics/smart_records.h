// SPDX-License-Identifier: GPL-3.0-or-later
// The drive's identify data and its attribute and threshold tables, decoded from the 512-byte
// sectors the drive returns.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sectorama {

inline constexpr std::size_t kSmartEntryCount = 30;

// The identity as the drive reports it. Texts keep the blanks the drive pads them with and any
// zero characters, at their places; bytes above 0x7F become the Latin-1 characters (in UTF-8).
struct DriveIdentity {
    std::string serialNumber;  // 20 characters
    std::string model;         // 40 characters
    std::string firmware;      // 8 characters
    // Signed 16-bit as the words are read; drives report values far below 32,768 there.
    int16_t cylinders = 0;
    int16_t heads = 0;
    int16_t sectorsPerTrack = 0;
};

// One entry of the READ DATA table; id 0 marks an empty entry.
struct AttributeEntry {
    uint8_t id = 0;
    uint16_t flags = 0;  // bit 0: pre-failure, the attribute the warranty covers
    uint8_t value = 0;   // current normalized value
    uint8_t worst = 0;
    uint64_t raw = 0;  // the whole 48-bit raw value (entry bytes 5 to 10)
    bool operator==(const AttributeEntry&) const = default;
};

// One entry of the READ THRESHOLDS table; id 0 marks an empty entry.
struct ThresholdEntry {
    uint8_t id = 0;
    uint8_t threshold = 0;
    bool operator==(const ThresholdEntry&) const = default;
};

using AttributeTable = std::array<AttributeEntry, kSmartEntryCount>;
using ThresholdTable = std::array<ThresholdEntry, kSmartEntryCount>;

// Characters 1 and 2, 3 and 4, ... exchanged; a last unpaired character becomes a blank.
std::string swapPairs(std::string_view text);

// From the first 256 bytes of the identify data; bytes missing from a short span read as zero.
DriveIdentity decodeIdentity(std::span<const uint8_t> identify);

// The 30 entries at byte 2 + 12 * i; bytes missing from a short span read as zero.
AttributeTable decodeAttributes(std::span<const uint8_t> data);
ThresholdTable decodeThresholds(std::span<const uint8_t> data);

// A READ DATA or READ THRESHOLDS sector is whole when its 512 bytes sum to 0 modulo 256.
bool smartChecksumOk(std::span<const uint8_t> sector);
// Identify data carry a checksum only when the low byte of word 255 is 0xA5; without one they
// count as whole.
bool identifyChecksumOk(std::span<const uint8_t> identify);

}  // namespace sectorama
