// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/smart_replies.h"

#include <fstream>

namespace sectorama {

namespace {

// The table is a 2-byte revision followed by 30 entries of 12 bytes each, which fills bytes 2 to
// 361.
constexpr std::size_t kEntries = 30;
constexpr std::size_t kEntryBytes = 12;

// ATA text: the two characters of every word exchanged.
void putText(SmartSector& sector, std::size_t offset, std::size_t length, std::string text) {
    // The text is padded with blanks or cut so that it fills the field exactly.
    text.resize(length, ' ');
    // Within each 16-bit word, the first character goes to the higher (second) byte, so "AB" is
    // stored as 'B', 'A'.
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        sector[offset + i] = static_cast<uint8_t>(text[i + 1]);
        sector[offset + i + 1] = static_cast<uint8_t>(text[i]);
    }
}

// The value is stored little-endian: low byte first.
void putLe16(SmartSector& sector, std::size_t offset, uint16_t value) {
    sector[offset] = static_cast<uint8_t>(value);
    sector[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Sets the last byte so that all 512 bytes sum to 0 modulo 256. For example, a sum of 0x1234 gives
// 0x100 - 0x34 = 0xCC. A low byte of 0 gives 0x100, which the cast turns into 0.
void fixChecksum(SmartSector& sector) {
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < sector.size(); ++i) sum += sector[i];
    sector[sector.size() - 1] = static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

}  // namespace

// The byte offsets are word numbers times two: geometry in words 1, 3 and 6; serial at word 10,
// firmware at word 23 and model at word 27. Everything not set stays zero.
SmartSector identifyReply(const DriveFacts& drive) {
    SmartSector sector{};
    putLe16(sector, 0, 0x0C5A);  // a fixed ATA disk
    putLe16(sector, 2, drive.cylinders);
    putLe16(sector, 6, drive.heads);
    putLe16(sector, 12, drive.sectorsPerTrack);
    putText(sector, 20, 20, drive.serial);
    putText(sector, 46, 8, drive.firmware);
    putText(sector, 54, 40, drive.model);
    putLe16(sector, 164, 0x746B);  // word 82: S.M.A.R.T. supported
    putLe16(sector, 170, 0x7469);  // word 85: S.M.A.R.T. enabled
    if (drive.checksum) {
        // The signature is placed before fixChecksum runs, so the checksum covers it.
        sector[510] = 0xA5;
        fixChecksum(sector);
    }
    return sector;
}

SmartSector attributeReply(std::span<const AttributeFacts> attributes) {
    SmartSector sector{};
    putLe16(sector, 0, 0x0010);
    // Attributes past slot 30 are dropped. Slots after the last given attribute stay zero, which
    // marks them empty.
    for (std::size_t i = 0; i < attributes.size() && i < kEntries; ++i) {
        // Each entry holds the id, the flags as little-endian 16-bit, the value, the worst value
        // and six raw bytes, leaving its twelfth byte zero.
        const std::size_t at = 2 + kEntryBytes * i;
        const AttributeFacts& a = attributes[i];
        sector[at] = a.id;
        putLe16(sector, at + 1, a.flags);
        sector[at + 3] = a.value;
        sector[at + 4] = a.worst;
        for (std::size_t b = 0; b < 6; ++b)
            sector[at + 5 + b] = static_cast<uint8_t>(a.raw >> (8 * b));
    }
    fixChecksum(sector);
    return sector;
}

SmartSector thresholdReply(std::span<const ThresholdFacts> thresholds) {
    SmartSector sector{};
    putLe16(sector, 0, 0x0010);
    for (std::size_t i = 0; i < thresholds.size() && i < kEntries; ++i) {
        // Threshold entries use the same 12-byte stride, but only their first two bytes are set.
        sector[2 + kEntryBytes * i] = thresholds[i].id;
        sector[3 + kEntryBytes * i] = thresholds[i].threshold;
    }
    fixChecksum(sector);
    return sector;
}

// The tag bytes are copied as given, followed by the length as four bytes with the most
// significant first. A 512-byte payload therefore gets 00 00 02 00.
void appendRecord(std::vector<uint8_t>& out, std::string_view tag,
                  std::span<const uint8_t> payload) {
    out.insert(out.end(), tag.begin(), tag.end());
    const auto length = static_cast<uint32_t>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> recordingBytes(const RecordedReplies& replies) {
    std::vector<uint8_t> out;
    if (replies.identify) appendRecord(out, "IDFY", *replies.identify);
    if (replies.status) {
        // The status word is also written most significant byte first, as four payload bytes.
        const uint32_t s = *replies.status;
        const uint8_t status[] = {static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16),
                                  static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s)};
        appendRecord(out, "SMST", status);
    }
    if (replies.data) appendRecord(out, "SMDT", *replies.data);
    if (replies.thresholds) appendRecord(out, "SMTH", *replies.thresholds);
    return out;
}

bool writeRecording(const std::filesystem::path& file, const RecordedReplies& replies) {
    const std::vector<uint8_t> bytes = recordingBytes(replies);
    // trunc replaces any earlier recording. If the file cannot be opened, the stream is failed,
    // the write does nothing, and false is returned.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace sectorama
