// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian fields of on-disk structures, read from byte spans. A field that does not lie
// wholly inside the span reads as 0, so a short or hostile buffer can never be read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sectorama {

template <typename T>
T leField(std::span<const uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return 0;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value =
            static_cast<T>(value | static_cast<T>(static_cast<T>(bytes[offset + i]) << (8 * i)));
    }
    return value;
}

inline uint8_t le8(std::span<const uint8_t> bytes, std::size_t offset) {
    return leField<uint8_t>(bytes, offset);
}
inline uint16_t le16(std::span<const uint8_t> bytes, std::size_t offset) {
    return leField<uint16_t>(bytes, offset);
}
inline uint32_t le32(std::span<const uint8_t> bytes, std::size_t offset) {
    return leField<uint32_t>(bytes, offset);
}
inline uint64_t le64(std::span<const uint8_t> bytes, std::size_t offset) {
    return leField<uint64_t>(bytes, offset);
}

}  // namespace sectorama
