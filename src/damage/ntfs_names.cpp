// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/ntfs_names.h"

#include "fsanalysis/value_formats.h"
#include "platform/volume/le_fields.h"

namespace sectorama {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;
constexpr std::size_t kNameOffset = 66;
constexpr uint32_t kFolderFlag = 0x1000'0000;  // the name's entry has a $I30 index

}  // namespace

std::string utf8FromUtf16le(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() / 2);
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const uint32_t unit = le16(bytes, 2 * i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const uint32_t low = le16(bytes, 2 * i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
    }
    return out;
}

std::optional<NtfsFileName> decodeFileName(std::span<const uint8_t> value) {
    const std::size_t length = le8(value, 64);
    if (value.size() < kNameOffset || (value.size() - kNameOffset) / 2 < length)
        return std::nullopt;
    NtfsFileName name;
    name.parent = le64(value, 0);
    name.folder = (le32(value, 56) & kFolderFlag) != 0;
    name.nameSpace = le8(value, 65);
    name.name = utf8FromUtf16le(value.subspan(kNameOffset, 2 * length));
    return name;
}

int nameRank(uint8_t nameSpace) {
    switch (nameSpace) {
        case 1:
        case 3:
            return 3;
        case 0:
            return 2;
        default:  // DOS, or a namespace this code does not know
            return 1;
    }
}

}  // namespace sectorama
