#include "platform/virtual/live_remap.h"

namespace sectorama {

namespace {
constexpr uint64_t kSector = 512;
}  // namespace

std::optional<uint64_t> LiveRemap::firstBad(const SectorRanges& unreadable, uint64_t first,
                                            uint64_t last) const {
    while (first <= last) {
        const std::optional<uint64_t> hit = unreadable.firstHit(first, last - first + 1);
        if (!hit || reallocated_.count(*hit) == 0) return hit;
        first = *hit + 1;
    }
    return std::nullopt;
}

uint64_t LiveRemap::readableBytes(const SectorRanges& unreadable, uint64_t at, uint64_t count) {
    if (count == 0) return 0;
    const std::lock_guard lock(mutex_);
    const std::optional<uint64_t> hit =
        firstBad(unreadable, at / kSector, (at + count - 1) / kSector);
    if (!hit) return count;
    pending_.insert(*hit);
    const uint64_t faultByte = *hit * kSector;
    return faultByte > at ? faultByte - at : 0;
}

void LiveRemap::written(const SectorRanges& unreadable, uint64_t at, uint64_t bytes) {
    if (bytes == 0) return;
    const std::lock_guard lock(mutex_);
    const uint64_t last = (at + bytes - 1) / kSector;
    for (uint64_t from = at / kSector;;) {
        const std::optional<uint64_t> hit = firstBad(unreadable, from, last);
        if (!hit) return;
        reallocated_.insert(*hit);
        pending_.erase(*hit);
        from = *hit + 1;
    }
}

uint64_t LiveRemap::reallocated() const {
    const std::lock_guard lock(mutex_);
    return reallocated_.size();
}

uint64_t LiveRemap::pending() const {
    const std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace sectorama
