// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/fat_table.h"

#include <algorithm>
#include <span>

#include "damage/damage_text.h"
#include "damage/volume_reads.h"
#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

// The bytes of one FAT entry: [first, end) of the table.
ByteRange entryBytes(uint64_t cluster, int bits) {
    const uint64_t bitBegin = cluster * static_cast<uint64_t>(bits);
    return {static_cast<int64_t>(bitBegin / 8),
            static_cast<int64_t>((bitBegin + static_cast<uint64_t>(bits) + 7) / 8)};
}

// Takes a sector of the table that the first FAT does not give from the first copy that can;
// false when none can.
bool fillFromCopies(VolumeBytes& volume, const UnreadableBytes& unreadable, const FatGeometry& g,
                    int64_t at, std::span<uint8_t> sector) {
    for (uint32_t copy = 1; copy < g.layout.fatCount; ++copy) {
        const int64_t offset = g.fatStart + copy * g.fatBytes + at;
        if (readAround(volume, unreadable, offset, sector, g.sectorBytes).empty()) return true;
    }
    return false;
}

}  // namespace

FatTable::FatTable(VolumeBytes& volume, const UnreadableBytes& unreadable, const FatGeometry& g,
                   std::vector<StructureDamage>& structures)
    : bits_(g.layout.entryBits), table_(static_cast<std::size_t>(g.tableBytes)) {
    std::vector<ByteRange> unknown;
    std::vector<ByteRange> fromCopy;
    for (int64_t at = 0; at < g.tableBytes; at += kLargestRead) {
        const int64_t size = std::min(kLargestRead, g.tableBytes - at);
        const std::span<uint8_t> chunk(table_.data() + at, static_cast<std::size_t>(size));
        for (const ByteRange& bad :
             readAround(volume, unreadable, g.fatStart + at, chunk, g.sectorBytes)) {
            // Whole sectors, as the copies keep them.
            const int64_t first = (bad.begin - g.fatStart) / g.sectorBytes * g.sectorBytes;
            for (int64_t s = first; s < bad.end - g.fatStart; s += g.sectorBytes) {
                const std::span<uint8_t> sector(table_.data() + s,
                                                static_cast<std::size_t>(g.sectorBytes));
                const ByteRange range{s, s + g.sectorBytes};
                (fillFromCopies(volume, unreadable, g, s, sector) ? fromCopy : unknown)
                    .push_back(range);
            }
        }
    }
    unknown_ = UnreadableBytes(std::move(unknown));

    // What the map marks in each FAT, as the structure lines count it.
    const int64_t firstFat =
        UnreadableBytes(unreadable.within(g.fatStart, g.fatStart + g.fatBytes)).total();
    int64_t copies = 0;
    for (uint32_t copy = 1; copy < g.layout.fatCount; ++copy) {
        const int64_t begin = g.fatStart + copy * g.fatBytes;
        copies += UnreadableBytes(unreadable.within(begin, begin + g.fatBytes)).total();
    }
    const int64_t lost = unknown_.total();
    const int64_t taken = UnreadableBytes(std::move(fromCopy)).total();
    if (firstFat > 0 || lost > 0) {
        std::string meaning;
        if (taken > 0)
            meaning = "the entries of " + byteCountText(taken) +
                      " of it were read from a FAT copy instead, so the cluster chains through "
                      "them are known";
        if (lost > 0) {
            if (!meaning.empty()) meaning += "; ";
            meaning += byteCountText(lost) +
                       (g.layout.fatCount > 1 ? " could be read in no copy either"
                                              : " have no copy to be read from") +
                       ": the cluster chains through the entries there are unknown, and the "
                       "files whose chains pass there are listed with a note";
        }
        if (meaning.empty()) meaning = "the unreadable bytes lie past the table's last entry";
        structures.push_back({"FAT", std::max(firstFat, lost), meaning});
    }
    if (copies > 0) {
        structures.push_back(
            {"FAT copy", copies,
             lost > 0 ? "the first FAT is used where it can be read; where neither can be read "
                        "the chains are unknown"
                      : "the first FAT was read there, so no chain is lost; the copy no longer "
                        "backs those sectors up"});
    }
}

bool FatTable::known(uint64_t cluster) const {
    const ByteRange bytes = entryBytes(cluster, bits_);
    return bytes.end <= static_cast<int64_t>(table_.size()) &&
           !unknown_.any(bytes.begin, bytes.end);
}

uint32_t FatTable::raw(uint64_t cluster) const {
    const std::span<const uint8_t> t(table_);
    const ByteRange bytes = entryBytes(cluster, bits_);
    switch (bits_) {
        case 12: {
            const uint16_t pair = le16(t, static_cast<std::size_t>(bytes.begin));
            return cluster % 2 != 0 ? uint32_t{pair} >> 4 : uint32_t{pair} & 0xFFFu;
        }
        case 16:
            return le16(t, static_cast<std::size_t>(bytes.begin));
        default:
            return le32(t, static_cast<std::size_t>(bytes.begin)) & 0x0FFFFFFFu;
    }
}

FatNext FatTable::next(uint64_t cluster) const {
    const uint32_t value = raw(cluster);
    const uint32_t bad = bits_ == 12 ? 0xFF7u : bits_ == 16 ? 0xFFF7u : 0x0FFFFFF7u;
    if (value == 0) return {FatNext::Free, 0};
    if (value == bad) return {FatNext::Bad, 0};
    if (value > bad) return {FatNext::End, 0};
    return {FatNext::Cluster, value};
}

}  // namespace sectorama
