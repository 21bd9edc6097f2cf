// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_attributes.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

constexpr uint32_t kAttrEnd = 0xFFFF'FFFFu;
constexpr std::size_t kHeaderBytes = 0x30;
constexpr std::size_t kAttrHeaderBytes = 0x18;
constexpr uint16_t kInUse = 0x01;
constexpr uint16_t kFolder = 0x02;

std::string hexOf(uint32_t value) {
    std::array<char, 8> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return std::string(digits.data(), end);
}

}  // namespace

void readRecord(std::span<const uint8_t> record, NtfsRecord& out) {
    out.attributes.clear();
    out.problem.clear();
    const uint16_t flags = le16(record, 0x16);
    out.inUse = (flags & kInUse) != 0;
    out.folder = (flags & kFolder) != 0;
    out.sequence = le16(record, 0x10);
    out.base = le64(record, 0x20);
    const std::size_t used = le32(record, 0x18);
    std::size_t offset = le16(record, 0x14);
    if (used > record.size() || used < kHeaderBytes) {
        out.problem = "claims " + std::to_string(used) + " bytes in use in a record of " +
                      std::to_string(record.size());
        return;
    }
    if (offset < kHeaderBytes || offset % 8 != 0 || offset >= used) {
        out.problem = "has its first attribute at an impossible offset";
        return;
    }
    // Each attribute takes at least kAttrHeaderBytes, so the walk ends by itself.
    while (true) {
        if (used - offset < 4) {
            out.problem = "has attributes that run off its used bytes";
            return;
        }
        const uint32_t type = le32(record, offset);
        if (type == kAttrEnd) return;
        const std::size_t length = le32(record, offset + 4);
        if (length < kAttrHeaderBytes || length % 8 != 0 || length > used - offset) {
            out.problem = "has an attribute (type 0x" + hexOf(type) + ") whose length runs off it";
            return;
        }
        const auto bytes = record.subspan(offset, length);
        const std::size_t nameLength = 2 * std::size_t{le8(bytes, 9)};
        const std::size_t nameOffset = le16(bytes, 10);
        if (nameOffset > length || nameLength > length - nameOffset) {
            out.problem = "has an attribute whose name runs off it";
            return;
        }
        out.attributes.push_back(
            {type, le8(bytes, 8) != 0, bytes.subspan(nameOffset, nameLength), bytes});
        offset += length;
    }
}

bool isFolderIndexName(std::span<const uint8_t> name) {
    static constexpr std::array<uint8_t, 8> kI30{'$', 0, 'I', 0, '3', 0, '0', 0};
    return std::equal(name.begin(), name.end(), kI30.begin(), kI30.end());
}

}  // namespace sectorama
