// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual disk that remaps as a drive does (machine.ini: remap = yes): a read that fails at an
// unreadable sector makes it pending; a write over it reallocates it, after which it reads what
// was written. The counts feed the disk's S.M.A.R.T. replies. Shared by every handle on the disk's
// image file, and safe to use from the threads a run reads and writes on.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

#include "platform/virtual/sector_ranges.h"

namespace sectorama {

struct RemappedSectors {
    std::set<uint64_t> reallocated;
    std::set<uint64_t> pending;
    bool empty() const { return reallocated.empty() && pending.empty(); }
};

class LiveRemap {
  public:
    // Both before the disk is used: what an earlier run left (remap_state.h), and what to call
    // after every change of the sectors, with no lock held.
    void restore(RemappedSectors kept);
    void onChange(std::function<void()> changed);

    // How many of `count` bytes from byte `at` can be read: those before the first sector that
    // is listed unreadable and not yet reallocated. That sector becomes pending.
    uint64_t readableBytes(const SectorRanges& unreadable, uint64_t at, uint64_t count);
    // `bytes` were written from byte `at`: every unreadable sector among them is reallocated.
    void written(const SectorRanges& unreadable, uint64_t at, uint64_t bytes);

    uint64_t reallocated() const;
    uint64_t pending() const;
    RemappedSectors sectors() const;

  private:
    // The first listed sector in [first, last] that is not reallocated.
    std::optional<uint64_t> firstBad(const SectorRanges& unreadable, uint64_t first,
                                     uint64_t last) const;

    mutable std::mutex mutex_;
    RemappedSectors sectors_;
    std::function<void()> changed_;
};

}  // namespace sectorama
