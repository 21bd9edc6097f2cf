// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/live_remap.h"

namespace sectorama {

namespace {
constexpr uint64_t kSector = 512;
}  // namespace

void LiveRemap::restore(RemappedSectors kept) {
    const std::lock_guard lock(mutex_);
    sectors_ = std::move(kept);
}

void LiveRemap::onChange(std::function<void()> changed) {
    const std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
}

// Called with mutex_ held. It skips hits already reallocated: with 90000 to 90007 listed and 90000
// reallocated, asking for 90000 to 90010 gives 90001.
std::optional<uint64_t> LiveRemap::firstBad(const SectorRanges& unreadable, uint64_t first,
                                            uint64_t last) const {
    while (first <= last) {
        const std::optional<uint64_t> hit = unreadable.firstHit(first, last - first + 1);
        if (!hit || sectors_.reallocated.count(*hit) == 0) return hit;
        first = *hit + 1;
    }
    return std::nullopt;
}

uint64_t LiveRemap::readableBytes(const SectorRanges& unreadable, uint64_t at, uint64_t count) {
    if (count == 0) return 0;
    std::optional<uint64_t> hit;
    bool changed = false;
    {
        const std::lock_guard lock(mutex_);
        // Converts bytes to sectors: at 1000 with count 2000 covers sectors 1 to 5.
        hit = firstBad(unreadable, at / kSector, (at + count - 1) / kSector);
        // Only a newly pending sector counts as a change, so repeated failing reads of one sector
        // call changed_ once.
        if (hit) changed = sectors_.pending.insert(*hit).second;
    }
    // The callback runs after the lock is released, so it can call sectors() without deadlocking
    // on mutex_.
    if (changed && changed_) changed_();
    if (!hit) return count;
    const uint64_t faultByte = *hit * kSector;
    // A hit at sector 3 gives 1536 - 1000 = 536 readable bytes; a hit in the sector that holds
    // `at` gives 0.
    return faultByte > at ? faultByte - at : 0;
}

void LiveRemap::written(const SectorRanges& unreadable, uint64_t at, uint64_t bytes) {
    if (bytes == 0) return;
    bool changed = false;
    {
        const std::lock_guard lock(mutex_);
        // A write that touches any byte of a sector counts for the whole sector.
        const uint64_t last = (at + bytes - 1) / kSector;
        for (uint64_t from = at / kSector;;) {
            const std::optional<uint64_t> hit = firstBad(unreadable, from, last);
            if (!hit) break;
            // Reallocating a sector also removes it from pending.
            sectors_.reallocated.insert(*hit);
            sectors_.pending.erase(*hit);
            changed = true;
            from = *hit + 1;
        }
    }
    if (changed && changed_) changed_();
}

uint64_t LiveRemap::reallocated() const {
    const std::lock_guard lock(mutex_);
    return sectors_.reallocated.size();
}

uint64_t LiveRemap::pending() const {
    const std::lock_guard lock(mutex_);
    return sectors_.pending.size();
}

RemappedSectors LiveRemap::sectors() const {
    const std::lock_guard lock(mutex_);
    return sectors_;
}

}  // namespace sectorama
