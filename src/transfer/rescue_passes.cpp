// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/rescue_passes.h"

#include <algorithm>

#include "transfer/aligned_buffer.h"

namespace sectorama {

namespace {

// advance() publishes progress at most this often, while begin() publishes at once.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Each pass works on a copy of the map's areas taken at its start. Every read goes through one
// buffer sized for a full read ahead, and never less than one sector.
class Passes {
  public:
    Passes(RescueSource& source, MapRecorder& map, RescueSink& sink, const std::atomic<bool>& stop)
        : source_(source),
          map_(map),
          sink_(sink),
          stop_(stop),
          buffer_(static_cast<std::size_t>(
              std::max<int64_t>(source.readAheadBytes, source.sectorBytes))) {}

    // Reads the non-tried areas at full size, skipping past failures in a row or not.
    void sweep(SweepDirection direction, bool skipping) {
        // The areas are taken once, so areas this sweep records as it goes are not visited again
        // by it. With sweepOnly set, they are cut to the places it allows.
        std::vector<MapArea> areas = sweepable(areasOf(AreaStatus::NonTried));
        if (areas.empty() || stopped()) return;
        begin(RescuePass::Copying, totalOf(areas));
        const int64_t full = source_.readAheadBytes;
        // Without skipping, min and max are both one full read, so the skip never grows. Its
        // returned skip is ignored below anyway.
        ErrorSkip skip(full, skipping
                                 ? largestSkipBytes(static_cast<int64_t>(map_.sourceBytes()), full)
                                 : full);
        const bool forward = direction == SweepDirection::Forward;
        // A backward sweep takes the areas from the last, and within each area reads its last
        // piece first (at = hi - bytes).
        if (!forward) std::reverse(areas.begin(), areas.end());
        for (const MapArea& area : areas) {
            uint64_t lo = area.positionBytes;
            uint64_t hi = area.endBytes();
            while (lo < hi && !stopped()) {
                // Pieces are full reads except the last one of an area. For example, with full 1
                // MiB, a 2.5 MiB area swept forward is read in pieces of 1, 1 and 0.5 MiB.
                const uint64_t bytes = std::min<uint64_t>(static_cast<uint64_t>(full), hi - lo);
                const uint64_t at = forward ? lo : hi - bytes;
                const PieceRead piece = readPieceRescuing(
                    [this](uint64_t offset, std::span<uint8_t> buf) { return read(offset, buf); },
                    at, piece_(bytes), source_.blockBytes, direction, skip,
                    [this](std::size_t) { return stopped(); });
                // !skipping marks the last sweep. Blocks it cannot read are then recorded as
                // non-trimmed instead of being left non-tried.
                takeSweptPiece(at, bytes, piece, !skipping);
                advance(bytes);
                forward ? lo += bytes : hi -= bytes;
                // Without skipping, every byte of the area is read.
                if (!skipping) continue;
                // The skip is cut to what is left of the area, so it never passes the area's end
                // (forward) or start (backward). It counts as done for progress, yet those bytes
                // stay non-tried for the next sweep.
                const uint64_t skipped = std::min<uint64_t>(
                    static_cast<uint64_t>(std::max<int64_t>(piece.skipBytes, 0)), hi - lo);
                forward ? lo += skipped : hi -= skipped;
                advance(skipped);
            }
        }
    }

    // Each failed stretch from its leading edge forward and from its trailing edge backward, a
    // sector at a time, up to the first sector that fails on each side; what lies between is left
    // for scraping.
    void trim() {
        const std::vector<MapArea> areas = areasOf(AreaStatus::NonTrimmed);
        if (areas.empty() || stopped()) return;
        begin(RescuePass::Trimming, totalOf(areas));
        for (const MapArea& area : areas) {
            uint64_t lo = area.positionBytes;
            uint64_t hi = area.endBytes();
            bool leadingFailed = false;
            bool trailingFailed = false;
            // The leading edge reads sector by sector from lo. lo moves past a failed sector too,
            // which readSector has recorded as a bad sector, and then the loop ends.
            while (lo < hi && !leadingFailed && !stopped()) {
                const uint64_t end = std::min(nextBoundary(lo), hi);
                leadingFailed = !readSector(lo, end);
                lo = end;
            }
            // The trailing edge reads backward from hi and stops at lo, so sectors the leading
            // edge already read are not read again.
            while (hi > lo && !trailingFailed && !stopped()) {
                const uint64_t start = std::max(previousBoundary(hi), lo);
                trailingFailed = !readSector(start, hi);
                hi = start;
            }
            // The middle is left non-scraped only when both edges met a failure. If one edge read
            // through to the other, nothing lies between. When a stop ends a loop first, nothing
            // is recorded for the middle here.
            if (lo < hi && leadingFailed && trailingFailed) {
                sink_.notRecovered(lo, hi - lo, AreaStatus::NonScraped);
                advance(hi - lo);
            }
        }
    }

    // Every sector of `status`'s areas once: scraping what trimming left, or a retry.
    void sectorBySector(AreaStatus status, RescuePass pass, int retry) {
        const std::vector<MapArea> areas = areasOf(status);
        if (areas.empty() || stopped()) return;
        begin(pass, totalOf(areas), retry);
        for (const MapArea& area : areas) {
            // The first read of an area that starts mid-sector ends at the next boundary, so every
            // later read covers one whole sector.
            for (uint64_t at = area.positionBytes; at < area.endBytes() && !stopped();) {
                const uint64_t end = std::min(nextBoundary(at), area.endBytes());
                readSector(at, end);
                at = end;
            }
        }
    }

  private:
    bool stopped() const { return stop_.load(); }

    std::span<uint8_t> piece_(uint64_t bytes) {
        // This relies on no caller asking for more than the buffer: sweep pieces are at most
        // readAheadBytes, and sector reads are at most sectorBytes.
        return buffer_.bytes().first(static_cast<std::size_t>(bytes));
    }

    std::size_t read(uint64_t offset, std::span<uint8_t> buf) {
        const std::size_t got = source_.read(offset, buf);
        // Any data, even a short read, resets the time since a good read.
        if (got > 0) source_.lastGoodRead = std::chrono::steady_clock::now();
        return got;
    }

    // One sector (or the part of one inside the source) from [at, end): recovered, or a bad
    // sector. True when it was read.
    bool readSector(uint64_t at, uint64_t end) {
        const std::span<uint8_t> data = piece_(end - at);
        // A short read counts as a failure, and the whole span is recorded as a bad sector.
        const bool whole = read(at, data) == data.size();
        if (whole) {
            sink_.recovered(at, data);
        } else {
            sink_.notRecovered(at, end - at, AreaStatus::BadSector);
        }
        advance(end - at);
        return whole;
    }

    // A piece of a sweep: what was read goes to the target, what failed is left untrimmed, what
    // the sweep skipped stays non-tried, unless no later sweep comes (`last`): the read over the
    // whole piece failed, so it is left untrimmed too.
    void takeSweptPiece(uint64_t at, uint64_t bytes, const PieceRead& piece, bool last) {
        const auto block = static_cast<uint64_t>(source_.blockBytes);
        const std::span<uint8_t> data = piece_(bytes);
        for (std::size_t b = 0; b < piece.blocks.size(); ++b) {
            const uint64_t from = b * block;
            // The piece's blocks lie one after another, and the last may be short. For example,
            // with 64 KiB blocks a 100 KiB piece has blocks of 64 and 36 KiB.
            const uint64_t size = std::min(block, bytes - from);
            const BlockRead read = piece.blocks[b];
            if (read == BlockRead::Whole) {
                sink_.recovered(at + from, data.subspan(from, size));
            } else if (failedRead(read) || (last && !stopped())) {
                sink_.notRecovered(at + from, size, AreaStatus::NonTrimmed);
            }
        }
    }

    uint64_t nextBoundary(uint64_t at) const {
        // With 512-byte sectors, 1000 gives 1024 and 1024 gives 1536, so an aligned start always
        // moves on by a whole sector.
        return (at / source_.sectorBytes + 1) * source_.sectorBytes;
    }
    uint64_t previousBoundary(uint64_t end) const {
        // With 512-byte sectors, 1536 gives 1024 and 1100 gives 1024, so the trailing edge first
        // reads the partial sector [1024, 1100).
        return (end - 1) / source_.sectorBytes * source_.sectorBytes;
    }

    // The parts of `areas` inside the places a sweep may read.
    std::vector<MapArea> sweepable(std::vector<MapArea> areas) const {
        // Without sweepOnly every area passes. Otherwise each area is cut to each allowed place it
        // overlaps, keeping its status.
        if (!source_.sweepOnly) return areas;
        std::vector<MapArea> out;
        for (const MapArea& area : areas) {
            for (const MapArea& allowed : *source_.sweepOnly) {
                const uint64_t from = std::max(area.positionBytes, allowed.positionBytes);
                const uint64_t to = std::min(area.endBytes(), allowed.endBytes());
                if (from < to) out.push_back({from, to - from, area.status});
            }
        }
        return out;
    }

    std::vector<MapArea> areasOf(AreaStatus status) const {
        std::vector<MapArea> out;
        for (const MapArea& area : map_.map().areas) {
            if (area.status == status) out.push_back(area);
        }
        return out;
    }
    static uint64_t totalOf(const std::vector<MapArea>& areas) {
        uint64_t total = 0;
        for (const MapArea& area : areas) total += area.sizeBytes;
        return total;
    }

    void begin(RescuePass pass, uint64_t totalBytes, int retry = 0) {
        // Each pass starts its progress from zero, and the first publish comes at once, so the
        // view shows the new pass before any read.
        progress_ = {};
        progress_.pass = pass;
        progress_.retry = retry;
        progress_.totalBytes = totalBytes;
        publish();
    }
    void advance(uint64_t bytes) {
        // doneBytes is clamped so it never goes past the pass's total.
        progress_.doneBytes = std::min(progress_.doneBytes + bytes, progress_.totalBytes);
        if (std::chrono::steady_clock::now() - lastPublished_ >= kProgressInterval) publish();
    }
    void publish() {
        const auto now = std::chrono::steady_clock::now();
        lastPublished_ = now;
        // Bad bytes are counted again over the whole map at each publish.
        progress_.badBytes = badBytesOf(map_.map());
        progress_.secondsSinceGoodRead =
            std::chrono::duration_cast<std::chrono::seconds>(now - source_.lastGoodRead).count();
        sink_.progress(progress_);
    }

    RescueSource& source_;
    MapRecorder& map_;
    RescueSink& sink_;
    const std::atomic<bool>& stop_;
    AlignedBuffer buffer_;
    RescueProgress progress_;
    std::chrono::steady_clock::time_point lastPublished_{};
};

}  // namespace

void runRescuePasses(const RescueOptions& options, RescueSource source, MapRecorder& map,
                     RescueSink& sink, const std::atomic<bool>& stop, bool resumed) {
    Passes passes(source, map, sink, stop);
    // A resumed run sweeps forward with skipping in place of the first sweep, which ran in an
    // earlier run.
    if (resumed) passes.sweep(SweepDirection::Forward, true);
    passes.sweep(SweepDirection::Backward, true);
    // The forward sweep without skipping reads every byte still non-tried and is the last to
    // record failures as non-trimmed, so trimming after it sees them.
    passes.sweep(SweepDirection::Forward, false);
    passes.trim();
    // With scrape false the passes end after trimming, and the retries only see bad sectors
    // trimming found.
    if (options.scrape) passes.sectorBySector(AreaStatus::NonScraped, RescuePass::Scraping, 0);
    // Retries are numbered from 1, and with retries 0 none run. Each one reads only the areas that
    // are bad sectors at its start.
    for (int retry = 1; retry <= options.retries; ++retry)
        passes.sectorBySector(AreaStatus::BadSector, RescuePass::Retrying, retry);
}

uint64_t badBytesOf(const RescueMap& map) {
    uint64_t bad = 0;
    for (const MapArea& area : map.areas) {
        // These are the same three statuses unreadCounts counts as tried and not read.
        if (area.status == AreaStatus::NonTrimmed || area.status == AreaStatus::NonScraped ||
            area.status == AreaStatus::BadSector)
            bad += area.sizeBytes;
    }
    return bad;
}

}  // namespace sectorama
