// SPDX-License-Identifier: GPL-3.0-or-later
// Records, block by block, what a run made of its source, and gives the rescue map of it at any
// time. Everything the run was to read and has not recorded yet counts as never tried, so a map
// taken after an abort ends in a non-tried tail that ddrescue can complete.
#pragma once

#include <cstdint>
#include <map>

#include "rescue/rescue_map.h"

namespace sectorama {

// What became of one block of the source.
enum class BlockOutcome {
    Read,        // read and written
    NotRead,     // a block-sized read failed: left for ddrescue to trim and scrape
    NotWritten,  // read, but its write failed: non-tried, so that a later pass writes it again
    NotTried,
    BadSectors,  // read sector by sector, and those sectors failed
};

// Not shared between threads: the one thread that runs the blocks feeds it.
class MapRecorder {
  public:
    // sourceBytes: how much of the source the run is to read, from its start.
    explicit MapRecorder(uint64_t sourceBytes);
    // Carries on from an earlier run's map of the same source: its areas within sourceBytes, the
    // rest non-tried.
    MapRecorder(uint64_t sourceBytes, const RescueMap& earlier);

    // The block at positionBytes of sizeBytes; bytes past the source's end are left out. A later
    // record of the same bytes replaces the earlier one (a retry that read them after all).
    void record(uint64_t positionBytes, uint64_t sizeBytes, BlockOutcome outcome);
    // The same with the map's own status (a rescue pass's finding).
    void mark(uint64_t positionBytes, uint64_t sizeBytes, AreaStatus status);

    // The map so far, with the position after the last block recorded. Its phase is the first
    // one with work left: copying while anything is non-tried, then trimming, scraping; finished
    // otherwise.
    RescueMap map() const;
    uint64_t sourceBytes() const { return sourceBytes_; }

  private:
    struct Run {
        uint64_t endBytes;
        AreaStatus status;
    };
    // Splits the run that holds `position` inside it into two that meet there.
    void splitAt(uint64_t position);
    void mergeAround(std::map<uint64_t, Run>::iterator at);

    uint64_t sourceBytes_;
    std::map<uint64_t, Run> runs_;  // by start; contiguous, covering [0, sourceBytes_)
    uint64_t lastEndBytes_ = 0;
};

}  // namespace sectorama
