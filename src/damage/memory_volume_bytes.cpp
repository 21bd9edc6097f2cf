// SPDX-License-Identifier: GPL-3.0-or-later
#include "damage/memory_volume_bytes.h"

#include <cstring>

namespace sectorama {

bool MemoryVolumeBytes::read(int64_t offset, std::span<uint8_t> out) {
    if (offset < 0 || offset > size() || static_cast<int64_t>(out.size()) > size() - offset)
        return false;
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
}

}  // namespace sectorama
