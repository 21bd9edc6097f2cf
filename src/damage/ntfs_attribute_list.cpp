// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_attribute_list.h"

#include "damage/ntfs_names.h"
#include "damage/ntfs_stream.h"
#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

constexpr std::size_t kEntryHeaderBytes = 26;
// An attribute list is at most 256 KiB: more cannot be indexed by its 16-bit offsets' users.
constexpr uint64_t kMaxListBytes = 256 * 1024;

}  // namespace

AttributeList decodeAttributeList(std::span<const uint8_t> value) {
    AttributeList list;
    std::size_t offset = 0;
    while (value.size() - offset >= kEntryHeaderBytes) {
        const auto entry = value.subspan(offset);
        const std::size_t length = le16(entry, 4);
        const std::size_t nameLength = 2 * std::size_t{le8(entry, 6)};
        const std::size_t nameOffset = le8(entry, 7);
        if (length < kEntryHeaderBytes || length > entry.size() || nameOffset > length ||
            nameLength > length - nameOffset) {
            list.problem = "its attribute list is malformed";
            return list;
        }
        list.entries.push_back({le32(entry, 0), le64(entry, 8), recordOf(le64(entry, 16)),
                                entry.subspan(nameOffset, nameLength)});
        offset += length;
    }
    return list;
}

std::span<const uint8_t> attributeListValue(const NtfsContext& context,
                                            const NtfsAttribute& attribute,
                                            std::vector<uint8_t>& storage, std::string& problem) {
    if (!attribute.nonResident) {
        const auto value = residentValue(attribute.bytes);
        if (!value) problem = "its attribute list's value runs off it";
        return value.value_or(std::span<const uint8_t>{});
    }
    const int64_t clusterBytes = context.clusterBytes();
    RunlistExtent extent = decodeRunlist(attribute.bytes, context.layout.clusterCount);
    const uint64_t size = le64(attribute.bytes, 0x30);
    if (!extent.problem.empty() || extent.lowestVcn != 0 || size > kMaxListBytes ||
        !runsFit(extent.runs, clusterBytes)) {
        problem = "its attribute list's runlist is malformed";
        return {};
    }
    if (!unreadableOnVolume(extent.runs, clusterBytes, context.unreadable).empty()) {
        problem = "its attribute list lies on unreadable sectors";
        return {};
    }
    storage.resize(size);
    if (!readStream(context.volume,
                    NtfsStream{std::move(extent.runs), clusterBytes, static_cast<int64_t>(size)}, 0,
                    storage)) {
        problem = "its attribute list cannot be read";
        return {};
    }
    return storage;
}

}  // namespace sectorama
