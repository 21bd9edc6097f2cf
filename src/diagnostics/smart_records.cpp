// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/smart_records.h"

#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

// One sector, the size of a checksummed reply.
constexpr std::size_t kSectorBytes = 512;
// decodeIdentity reads no further than the first 256 bytes.
constexpr std::size_t kIdentifyBytesTaken = 256;
constexpr std::size_t kTableStart = 2;
// Each table entry is 12 bytes, and the first one starts at byte 2.
constexpr std::size_t kEntryBytes = 12;

// One byte, one character: the drive's text is 8-bit, the program's texts are UTF-8.
std::string latin1ToUtf8(std::string_view bytes) {
    // Bytes below 0x80 pass through unchanged, and any other byte becomes two bytes: 0xE9 gives
    // 0xC3 0xA9.
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Copies `length` bytes from `offset`, then swaps each pair, since ATA Identify keeps the two
// characters of a word in swapped order.
std::string identifyText(std::span<const uint8_t> identify, std::size_t offset,
                         std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(le8(identify, offset + i));
    return latin1ToUtf8(swapPairs(bytes));
}

std::span<const uint8_t> entryAt(std::span<const uint8_t> table, std::size_t i) {
    // Entry i starts at 2 + 12·i, so entry 29 starts at 350.
    const std::size_t start = kTableStart + kEntryBytes * i;
    // An entry that starts past the data is empty, and one cut off by the end is shortened.
    if (start >= table.size()) return {};
    return table.subspan(start, std::min(kEntryBytes, table.size() - start));
}

uint64_t raw48(std::span<const uint8_t> entry) {
    uint64_t raw = 0;
    // The raw value is the six bytes 5-10 of the entry, low byte first, so it holds at most 48
    // bits.
    for (std::size_t i = 0; i < 6; ++i) raw |= static_cast<uint64_t>(le8(entry, 5 + i)) << (8 * i);
    return raw;
}

uint8_t sumOf(std::span<const uint8_t> sector) {
    unsigned sum = 0;
    // The sum of all 512 bytes, modulo 256 after the cast.
    for (std::size_t i = 0; i < kSectorBytes; ++i) sum += le8(sector, i);
    return static_cast<uint8_t>(sum);
}

}  // namespace

std::string swapPairs(std::string_view text) {
    // Pairs are swapped, and an odd last character becomes a blank because the loop stops before
    // it: "abc" gives "ba ".
    std::string out(text.size(), ' ');
    for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
        out[k] = text[k + 1];
        out[k + 1] = text[k];
    }
    return out;
}

DriveIdentity decodeIdentity(std::span<const uint8_t> identify) {
    const std::span<const uint8_t> taken =
        identify.first(std::min(identify.size(), kIdentifyBytesTaken));
    DriveIdentity identity;
    // Byte offsets of Identify words: serial number words 10-19, firmware words 23-26, model words
    // 27-46.
    identity.serialNumber = identifyText(taken, 20, 20);
    identity.model = identifyText(taken, 54, 40);
    identity.firmware = identifyText(taken, 46, 8);
    // Cylinders, heads and sectors per track come from words 1, 3 and 6.
    identity.cylinders = static_cast<int16_t>(le16(taken, 2));
    identity.heads = static_cast<int16_t>(le16(taken, 6));
    identity.sectorsPerTrack = static_cast<int16_t>(le16(taken, 12));
    return identity;
}

AttributeTable decodeAttributes(std::span<const uint8_t> data) {
    AttributeTable table{};
    for (std::size_t i = 0; i < kSmartEntryCount; ++i) {
        const std::span<const uint8_t> entry = entryAt(data, i);
        // The entry's bytes as used here: the ID at 0, two bytes at 1, one byte each at 3 and 4,
        // then the 48-bit raw value.
        table[i] = {le8(entry, 0), le16(entry, 1), le8(entry, 3), le8(entry, 4), raw48(entry)};
    }
    return table;
}

ThresholdTable decodeThresholds(std::span<const uint8_t> data) {
    ThresholdTable table{};
    for (std::size_t i = 0; i < kSmartEntryCount; ++i) {
        const std::span<const uint8_t> entry = entryAt(data, i);
        // The ID at byte 0 and the threshold at byte 1 of each 12-byte entry.
        table[i] = {le8(entry, 0), le8(entry, 1)};
    }
    return table;
}

bool smartChecksumOk(std::span<const uint8_t> sector) {
    // A span shorter than a sector fails, and so does any nonzero byte sum.
    return sector.size() >= kSectorBytes && sumOf(sector) == 0;
}

bool identifyChecksumOk(std::span<const uint8_t> identify) {
    constexpr uint8_t kChecksumSignature = 0xA5;
    // When byte 510 lacks the signature, the sector carries no checksum and is accepted unchecked.
    if (le8(identify, 510) != kChecksumSignature) return true;
    return sumOf(identify) == 0;
}

}  // namespace sectorama
