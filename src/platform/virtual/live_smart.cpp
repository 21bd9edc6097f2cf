// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/live_smart.h"

#include <algorithm>

namespace sectorama {

namespace {

// The attribute table holds 30 entries of 12 bytes from byte 2, filling bytes 2 to 361 of the
// 512-byte sector.
constexpr std::size_t kEntries = 30;
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kTableStart = 2;

void putLe16(SmartSector& sector, std::size_t at, uint16_t value) {
    sector[at] = static_cast<uint8_t>(value & 0xFF);
    sector[at + 1] = static_cast<uint8_t>(value >> 8);
}

// ATA strings hold each pair of characters swapped.
void putText(SmartSector& sector, std::size_t at, std::size_t length, std::string text) {
    // Padded with blanks to the field's length: "1.0" becomes "1.0     " and is stored as '.',
    // '1', ' ', '0', then pairs of blanks.
    text.resize(length, ' ');
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        sector[at + i] = static_cast<uint8_t>(text[i + 1]);
        sector[at + i + 1] = static_cast<uint8_t>(text[i]);
    }
}

// Sets the last byte so that all 512 bytes sum to 0 modulo 256: a sum of 0x3A7 gives 0x59, and
// 0xA7 + 0x59 = 0x100.
void fixChecksum(SmartSector& sector) {
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < sector.size(); ++i) sum += sector[i];
    sector.back() = static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF);
}

// One attribute; threshold goes to the thresholds sector, and the other fields go to the data
// sector.
struct Attribute {
    uint8_t id;
    uint16_t flags;
    uint8_t value;
    uint64_t raw;
    uint8_t threshold;
};

// A drive with no reallocated or pending sectors; the third field is used as both the current and
// the worst value, and the fourth is the raw count.
constexpr Attribute kHealthy[] = {
    {1, 0x000F, 100, 0, 51},                      // read error rate
    {kReallocatedSectorsId, 0x0033, 100, 0, 36},  // reallocated sectors
    {9, 0x0032, 99, 1200, 0},                     // power-on hours
    {194, 0x0022, 64, 36, 0},                     // temperature, 36 °C
    {kPendingSectorsId, 0x0012, 100, 0, 0},       // pending sectors
};

// Entry layout: the id, flags as a 16-bit word, the current and worst values, then a 6-byte
// little-endian raw value; the last byte stays zero.
void putEntry(SmartSector& sector, std::size_t slot, const Attribute& a) {
    const std::size_t at = kTableStart + kEntryBytes * slot;
    sector[at] = a.id;
    putLe16(sector, at + 1, a.flags);
    sector[at + 3] = a.value;
    sector[at + 4] = a.value;
    for (std::size_t b = 0; b < 6; ++b) sector[at + 5 + b] = static_cast<uint8_t>(a.raw >> (8 * b));
}

// Adds `count` to the raw value of attribute `id` (a recorded drive keeps what it had counted
// before), adding the attribute in the first empty entry when the table lacks it (and has room).
void addRaw(SmartSector& sector, uint8_t id, uint16_t flags, uint64_t count) {
    std::optional<std::size_t> empty;
    for (std::size_t slot = 0; slot < kEntries; ++slot) {
        const std::size_t at = kTableStart + kEntryBytes * slot;
        if (sector[at] == id) {
            uint64_t raw = 0;
            // The raw value has 48 bits; a sum that exceeds them loses its high bits when written
            // back.
            for (std::size_t b = 0; b < 6; ++b) raw |= uint64_t{sector[at + 5 + b]} << (8 * b);
            raw += count;
            for (std::size_t b = 0; b < 6; ++b)
                sector[at + 5 + b] = static_cast<uint8_t>(raw >> (8 * b));
            return;
        }
        // An id of 0 marks an unused entry; the first one is remembered in case the id is absent.
        if (sector[at] == 0 && !empty) empty = slot;
    }
    // With neither a matching entry nor a free one, the table is left unchanged.
    if (empty) putEntry(sector, *empty, {id, flags, 100, count, 0});
}

}  // namespace

// The serial (bytes 20 to 39), firmware (46 to 53) and model (54 to 93) follow the ATA IDENTIFY
// layout; 0xA5 in byte 510 marks byte 511 as the checksum.
RecordedReplies builtInReplies(const std::string& model) {
    RecordedReplies replies;
    SmartSector identify{};
    putLe16(identify, 0, 0x0C5A);
    putText(identify, 20, 20, "VIRTUAL0001");
    putText(identify, 46, 8, "1.0");
    putText(identify, 54, 40, model.empty() ? "Virtual Disk" : model);
    putLe16(identify, 164, 0x746B);  // S.M.A.R.T. supported
    putLe16(identify, 170, 0x7469);  // and enabled
    identify[510] = 0xA5;
    fixChecksum(identify);
    SmartSector data{};
    SmartSector thresholds{};
    // Both sectors start with the same 16-bit version word; the thresholds table repeats each id,
    // with its threshold, at the same entry offsets.
    putLe16(data, 0, 0x0010);
    putLe16(thresholds, 0, 0x0010);
    for (std::size_t slot = 0; slot < std::size(kHealthy); ++slot) {
        putEntry(data, slot, kHealthy[slot]);
        thresholds[kTableStart + kEntryBytes * slot] = kHealthy[slot].id;
        thresholds[kTableStart + kEntryBytes * slot + 1] = kHealthy[slot].threshold;
    }
    // The checksums come last, once every other byte is in place.
    fixChecksum(data);
    fixChecksum(thresholds);
    replies.identify = identify;
    replies.data = data;
    replies.thresholds = thresholds;
    return replies;
}

// A recording without a data sector is returned unchanged. Live counts add to the recorded raw
// values, so 5 recorded plus 3 live reallocations give 8; the checksum is recomputed because those
// bytes changed.
RecordedReplies withLiveCounts(RecordedReplies replies, uint64_t reallocated, uint64_t pending) {
    if (!replies.data) return replies;
    addRaw(*replies.data, kReallocatedSectorsId, 0x0033, reallocated);
    addRaw(*replies.data, kPendingSectorsId, 0x0012, pending);
    fixChecksum(*replies.data);
    return replies;
}

}  // namespace sectorama
