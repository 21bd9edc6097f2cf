#include "rescue/map_recorder.h"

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

MapRecorder::MapRecorder(uint64_t sourceBytes) : sourceBytes_(sourceBytes) {
    if (sourceBytes_ > 0) runs_.emplace(0, Run{sourceBytes_, AreaStatus::NonTried});
}

void MapRecorder::splitAt(uint64_t position) {
    auto next = runs_.upper_bound(position);
    if (next == runs_.begin()) return;
    const auto holder = std::prev(next);
    if (holder->first == position || holder->second.endBytes <= position) return;
    runs_.emplace_hint(next, position, holder->second);
    holder->second.endBytes = position;
}

void MapRecorder::mergeAround(std::map<uint64_t, Run>::iterator at) {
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

void MapRecorder::record(uint64_t positionBytes, uint64_t sizeBytes, BlockOutcome outcome) {
    if (positionBytes >= sourceBytes_ || sizeBytes == 0) return;
    const uint64_t end =
        sizeBytes >= sourceBytes_ - positionBytes ? sourceBytes_ : positionBytes + sizeBytes;
    splitAt(positionBytes);
    splitAt(end);
    runs_.erase(runs_.lower_bound(positionBytes), runs_.lower_bound(end));
    const auto inserted = runs_.emplace(positionBytes, Run{end, statusOf(outcome)}).first;
    mergeAround(inserted);
    lastEndBytes_ = end;
}

RescueMap MapRecorder::map() const {
    RescueMap out;
    bool nonTried = false;
    for (const auto& [start, run] : runs_) {
        appendArea(out.areas, {start, run.endBytes - start, run.status});
        nonTried = nonTried || run.status == AreaStatus::NonTried;
    }
    out.phase = nonTried ? RunPhase::Copying : RunPhase::Finished;
    out.currentPositionBytes = lastEndBytes_;
    return out;
}

}  // namespace sectorama
