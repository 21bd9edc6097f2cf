// SPDX-License-Identifier: GPL-3.0-or-later
// Random bitmaps, cluster counts and map widths through the record and the scan; the used count
// must equal the bit-by-bit definition and the used-cluster end must lie past every used bit.
#include <bit>
#include <cstdlib>

#include "fsanalysis/cluster_map.h"
#include "platform/volume/le_fields.h"

using namespace sectorama;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const std::span<const uint8_t> in(data, size);
    VolumeBitmap bitmap;
    bitmap.bytes.assign(data + 4, data + size);
    const uint64_t total = bitmap.bytes.size() * 8 - (le8(in, 0) % 8 == 0 ? 0 : le8(in, 0) % 8);
    const auto record = bitmapRecord(bitmap, bitmap.bytes.empty() ? le8(in, 1) : total);
    if (!record) return 0;
    ClusterMap map;
    map.width = 1 + le16(in, 2) % (record->Buffer.size() + 500);
    const BitmapScan scan = scanBitmap(*record, map);
    const uint64_t w = map.width;
    const uint64_t b = record->Buffer.size() / w;
    uint64_t used = 0;
    uint64_t end = 0;
    for (uint64_t j = 0; j < record->Buffer.size(); ++j) {
        for (int k = 1; k <= 8; ++k) {
            if (!bitIsSet(record->Buffer[j], k)) continue;
            if (j < b * w) ++used;
            end = 8 * j + static_cast<uint64_t>(k);
        }
    }
    if (scan.usage.usedClusters != used || scan.usedClustersEnd != end) std::abort();
    if (scan.usage.lastFilledCluster > end && used != 0) std::abort();
    if (map.columns.size() != w) std::abort();
    return 0;
}
