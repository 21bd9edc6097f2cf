// SPDX-License-Identifier: GPL-3.0-or-later
// The input is a few unreadable ranges and a whole volume: the damaged-files report must never
// crash, hang or allocate beyond what the volume's bytes justify, and what it reports must add up.
// Input: byte 0 = the number of ranges (mod 9), then 6 bytes each (a 32-bit offset and a 16-bit
// length, little-endian), then the volume. Seeds: small volumes made by mkfs.vfat and mtools.
#include <cstdlib>
#include <vector>

#include "damage/damage_report.h"
#include "damage/damage_text.h"
#include "damage/memory_volume_bytes.h"

using namespace sectorama;

namespace {

uint64_t le(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::size_t count = data[0] % 9;
    if (size < 1 + count * 6) return 0;
    std::vector<ByteRange> ranges;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* r = data + 1 + i * 6;
        const auto begin = static_cast<int64_t>(le(r, 4));
        ranges.push_back({begin, begin + static_cast<int64_t>(le(r + 4, 2))});
    }
    const std::size_t header = 1 + count * 6;
    MemoryVolumeBytes volume(std::vector<uint8_t>(data + header, data + size));
    const DamageReport report = damagedFiles(volume, UnreadableBytes(ranges));
    for (const DamagedFile& f : report.files) {
        int64_t sum = 0;
        int64_t last = -1;
        for (const ByteRange& r : f.offsets) {
            if (r.begin < 0 || r.end <= r.begin || r.begin < last) std::abort();
            last = r.end;
            sum += r.size();
        }
        if (sum != f.unreadableBytes) std::abort();
    }
    for (const StructureDamage& s : report.structures)
        if (s.unreadableBytes < 0) std::abort();
    (void)damageReportLines(report);
    (void)damageSummary(report);
    return 0;
}
