// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/map_recorder.h"

#include <algorithm>
#include <iterator>

namespace sectorama {

namespace {

AreaStatus statusOf(BlockOutcome outcome) {
    switch (outcome) {
        case BlockOutcome::Read:
            return AreaStatus::Finished;
        case BlockOutcome::NotRead:
            return AreaStatus::NonTrimmed;
        case BlockOutcome::BadSectors:
            return AreaStatus::BadSector;
        case BlockOutcome::NotWritten:
        case BlockOutcome::NotTried:
            break;
    }
    return AreaStatus::NonTried;
}

}  // namespace

// A source of zero bytes leaves runs_ empty, so mark ignores every call and map() gives no areas
// and the phase Finished.
MapRecorder::MapRecorder(uint64_t sourceBytes) : sourceBytes_(sourceBytes) {
    if (sourceBytes_ > 0) runs_.emplace(0, Run{sourceBytes_, AreaStatus::NonTried});
}

void MapRecorder::splitAt(uint64_t position) {
    // upper_bound finds the first run starting after position, and the run before it holds
    // position. Example: runs at 0 (ending at 100) and 100 (ending at 200), position 40: holder is
    // the run at 0, a run at 40 ending at 100 is added with its status, and the holder now ends at
    // 40.
    auto next = runs_.upper_bound(position);
    if (next == runs_.begin()) return;
    const auto holder = std::prev(next);
    // There is nothing to split when position already starts a run or lies at or past the holder's
    // end (position equal to sourceBytes_).
    if (holder->first == position || holder->second.endBytes <= position) return;
    runs_.emplace_hint(next, position, holder->second);
    holder->second.endBytes = position;
}

void MapRecorder::mergeAround(std::map<uint64_t, Run>::iterator at) {
    // The next run is absorbed first, because erasing `at` when it merges backwards would leave
    // `at` unusable. One merge on each side is enough, since every earlier mark left no equal
    // neighbours.
    const auto next = std::next(at);
    if (next != runs_.end() && next->second.status == at->second.status) {
        at->second.endBytes = next->second.endBytes;
        runs_.erase(next);
    }
    if (at != runs_.begin()) {
        const auto previous = std::prev(at);
        if (previous->second.status == at->second.status) {
            previous->second.endBytes = at->second.endBytes;
            runs_.erase(at);
        }
    }
}

MapRecorder::MapRecorder(uint64_t sourceBytes, const RescueMap& earlier)
    : MapRecorder(sourceBytes) {
    // Earlier areas are marked in order, each clipped to sourceBytes; bytes they do not cover stay
    // non-tried.
    for (const MapArea& area : earlier.areas) mark(area.positionBytes, area.sizeBytes, area.status);
    // Each mark moved lastEndBytes_ to the end of its area, so it is set again to the earlier
    // map's position, clipped to the source.
    lastEndBytes_ = std::min(earlier.currentPositionBytes, sourceBytes_);
}

void MapRecorder::record(uint64_t positionBytes, uint64_t sizeBytes, BlockOutcome outcome) {
    mark(positionBytes, sizeBytes, statusOf(outcome));
}

void MapRecorder::mark(uint64_t positionBytes, uint64_t sizeBytes, AreaStatus status) {
    if (positionBytes >= sourceBytes_ || sizeBytes == 0) return;
    // The end is clamped by comparing against the room left, so that a huge sizeBytes cannot wrap
    // positionBytes + sizeBytes past zero.
    const uint64_t end =
        sizeBytes >= sourceBytes_ - positionBytes ? sourceBytes_ : positionBytes + sizeBytes;
    splitAt(positionBytes);
    splitAt(end);
    // After both splits, every run starting in [positionBytes, end) lies wholly inside the range,
    // so erasing them leaves a gap that the one new run fills exactly.
    runs_.erase(runs_.lower_bound(positionBytes), runs_.lower_bound(end));
    const auto inserted = runs_.emplace(positionBytes, Run{end, status}).first;
    mergeAround(inserted);
    lastEndBytes_ = end;
}

RescueMap MapRecorder::map() const {
    RescueMap out;
    bool left[3] = {};  // non-tried, non-trimmed, non-scraped
    for (const auto& [start, run] : runs_) {
        appendArea(out.areas, {start, run.endBytes - start, run.status});
        left[0] = left[0] || run.status == AreaStatus::NonTried;
        left[1] = left[1] || run.status == AreaStatus::NonTrimmed;
        left[2] = left[2] || run.status == AreaStatus::NonScraped;
    }
    // Example: runs finished, bad-sector and non-trimmed give Trimming, because nothing is
    // non-tried and the first non-trimmed check succeeds.
    out.phase = left[0]   ? RunPhase::Copying
                : left[1] ? RunPhase::Trimming
                : left[2] ? RunPhase::Scraping
                          : RunPhase::Finished;
    out.currentPositionBytes = lastEndBytes_;
    return out;
}

}  // namespace sectorama
