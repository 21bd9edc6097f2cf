// SPDX-License-Identifier: GPL-3.0-or-later
// The input is a whole volume: detection, cluster count and bitmap must never crash, hang or
// allocate beyond what the volume's own bytes justify; a bitmap that comes back must be whole.
#include <cstdlib>
#include <cstring>

#include "platform/volume/volume_usage.h"

using namespace sectorama;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const VolumeReader read = [data, size](uint64_t offset, std::span<uint8_t> buf) -> std::size_t {
        if (offset >= size) return 0;
        const std::size_t n =
            static_cast<std::size_t>(std::min<uint64_t>(buf.size(), size - offset));
        std::memcpy(buf.data(), data + offset, n);
        return n;
    };
    detectFsName(read);
    const auto total = readTotalClusters(read);
    const auto bitmap = readVolumeBitmap(read, size);
    if (bitmap) {
        // Every byte of the volume reads: nothing can be unreadable.
        if (bitmap->unreadable.any()) std::abort();
        if (!total || static_cast<uint64_t>(bitmap->bitmapSize) != *total) std::abort();
        if (bitmap->bytes.size() != (*total + 7) / 8) std::abort();
        if (*total % 8 != 0 && (bitmap->bytes.back() >> (*total % 8)) != 0) std::abort();
    }
    return 0;
}
