// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_index.h"

#include "platform/volume/le_fields.h"
#include "platform/volume/ntfs_records.h"

namespace sectorama {

namespace {

constexpr std::size_t kRootHeaderOffset = 16;
constexpr std::size_t kBlockHeaderOffset = 24;
constexpr std::size_t kEntryHeaderBytes = 16;
constexpr uint16_t kLastEntry = 0x02;

// The entries of the index node whose header starts `node`.
std::string readNode(std::span<const uint8_t> node, std::vector<IndexEntry>& out) {
    const std::size_t first = le32(node, 0);
    const std::size_t end = le32(node, 4);
    if (end > node.size() || first > end) return "an index node's entries run off it";
    std::size_t offset = first;
    // Each entry takes at least kEntryHeaderBytes, so the walk ends by itself.
    while (end - offset >= kEntryHeaderBytes) {
        const auto entry = node.subspan(offset, end - offset);
        const std::size_t length = le16(entry, 8);
        const std::size_t keyLength = le16(entry, 10);
        const uint16_t flags = le16(entry, 12);
        if ((flags & kLastEntry) != 0) return {};
        if (length < kEntryHeaderBytes || length > entry.size() ||
            keyLength > length - kEntryHeaderBytes)
            return "an index entry's length runs off its node";
        if (auto name = decodeFileName(entry.subspan(kEntryHeaderBytes, keyLength)))
            out.push_back({le64(entry, 0), std::move(*name)});
        offset += length;
    }
    return {};
}

}  // namespace

std::string readIndexRoot(std::span<const uint8_t> value, std::vector<IndexEntry>& out) {
    if (value.size() < kRootHeaderOffset) return "an index root is too short";
    return readNode(value.subspan(kRootHeaderOffset), out);
}

uint32_t indexBlockBytes(std::span<const uint8_t> rootValue) {
    return le32(rootValue, 8);
}

std::string readIndexBlock(std::span<uint8_t> block, std::vector<IndexEntry>& out) {
    if (!applyNtfsFixups(block, "INDX")) return "an index block is torn or is no index block";
    return readNode(std::span<const uint8_t>(block).subspan(kBlockHeaderOffset), out);
}

}  // namespace sectorama
