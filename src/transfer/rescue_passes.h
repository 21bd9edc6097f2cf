// SPDX-License-Identifier: GPL-3.0-or-later
// The passes of a rescue after its first sweep, as a professional rescue makes them: the sweeps
// that read what was skipped, at full size; trimming each failed stretch from both edges, sector
// by sector, up to the first failure on each side; scraping what is left sector by sector; and
// retries over the sectors that still fail. Each pass reads only what the map says is left for
// it, and records what it finds there, so that a map saved at any time says what was done.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "rescue/map_recorder.h"
#include "transfer/rescue_read.h"
#include "views/rescue_progress.h"

namespace sectorama {

struct RescueOptions {
    bool enabled = false;  // failed reads are followed up down to the sector
    bool scrape = true;    // false: stop after trimming (a quick first rescue of a dying disk)
    int retries = 0;       // passes over the unreadable sectors after scraping
};

// Where the passes put what they find; called on the passes' thread.
class RescueSink {
  public:
    virtual ~RescueSink() = default;
    // Bytes read at byteOffset: the target gets them, the map says they are done.
    virtual void recovered(uint64_t byteOffset, std::span<const uint8_t> data) = 0;
    // Bytes at byteOffset that a pass could not read, or left for a later pass.
    virtual void notRecovered(uint64_t byteOffset, uint64_t bytes, AreaStatus status) = 0;
    // Between reads, a few times a second at most.
    virtual void progress(const RescueProgress& progress) = 0;
};

struct RescueSource {
    SourceReader read;
    uint32_t sectorBytes = 512;  // the device's logical sector: the unit of trimming and scraping
    int64_t blockBytes = 0;      // the run's block: the unit of a sweep's close look
    int64_t readAheadBytes = 0;  // a sweep's full-size read
    std::chrono::steady_clock::time_point lastGoodRead;  // before the passes
    // The places a sweep may read, when not every non-tried area: what the first sweep skipped
    // (a piece that was read but not written is not read again).
    std::optional<std::vector<MapArea>> sweepOnly;
};

// Runs the passes over what `map` leaves, until done or until `stop` is set. `resumed`: the map is
// an earlier run's, whose first sweep did not run now; a forward sweep with skipping comes first.
void runRescuePasses(const RescueOptions& options, RescueSource source, MapRecorder& map,
                     RescueSink& sink, const std::atomic<bool>& stop, bool resumed);

// Bytes the map holds as tried and not read (non-trimmed, non-scraped, bad sectors).
uint64_t badBytesOf(const RescueMap& map);

}  // namespace sectorama
