// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/view_events.h"

#include "worker/protocol.h"

namespace sectorama::worker {

// encodeNumber and encodeFlag give a payload of a single i64 or bool, the forms applyViewEvent
// reads for ProgressMax, Progress, Waiting and Running.
std::vector<uint8_t> encodeNumber(int64_t value) {
    WireWriter w;
    w.i64(value);
    return w.take();
}

std::vector<uint8_t> encodeFlag(bool value) {
    WireWriter w;
    w.boolean(value);
    return w.take();
}

// The field order must match readRescueProgress. retry goes as u32 and is accepted back only in
// 0..1048576.
std::vector<uint8_t> encodeRescueProgress(const RescueProgress& progress) {
    WireWriter w;
    w.enumeration(progress.pass);
    w.u32(static_cast<uint32_t>(progress.retry));
    w.u64(progress.doneBytes);
    w.u64(progress.totalBytes);
    w.u64(progress.badBytes);
    w.i64(progress.secondsSinceGoodRead);
    return w.take();
}

namespace {

// pass is bounded by RescuePass::Retrying. A retry count outside 0..2^20 makes the whole event
// malformed.
RescueProgress readRescueProgress(WireReader& r) {
    RescueProgress p;
    p.pass = r.enumeration(RescuePass::Retrying);
    p.retry = r.i32InRange(0, 1 << 20);
    p.doneBytes = r.u64();
    p.totalBytes = r.u64();
    p.badBytes = r.u64();
    p.secondsSinceGoodRead = r.i64();
    return p;
}

// Decodes the payload with `read` and, when it decodes whole, hands the value to `apply`.
template <typename T, typename Read, typename Apply>
EventApplied applyDecoded(const Frame& frame, std::string& error, Read read, Apply apply) {
    // apply runs only after decodeWhole has checked every field and found no bytes left over. On
    // failure the view is not touched and error holds the reader's reason.
    Decoded<T> decoded = decodeWhole<T>(frame.payload, read);
    if (!decoded.value) {
        error = decoded.error;
        return EventApplied::Malformed;
    }
    apply(*decoded.value);
    return EventApplied::Applied;
}

}  // namespace

EventApplied applyViewEvent(const Frame& frame, OperationView& view, std::string& error) {
    const auto text = [](WireReader& r) { return r.string(); };
    const auto number = [](WireReader& r) { return r.i64(); };
    // frame.type is compared with the event types listed here. Any other type returns NotAnEvent
    // with error left alone, so the caller can treat the frame as some other message.
    switch (static_cast<MessageType>(frame.type)) {
        case MessageType::Log:
            return applyDecoded<std::string>(frame, error, text,
                                             [&](const std::string& t) { view.log(t); });
        case MessageType::Status:
            return applyDecoded<std::string>(frame, error, text,
                                             [&](const std::string& t) { view.status(t); });
        case MessageType::Warning:
            return applyDecoded<std::string>(frame, error, text,
                                             [&](const std::string& t) { view.warning(t); });
        case MessageType::ProgressMax:
            return applyDecoded<int64_t>(frame, error, number,
                                         [&](int64_t n) { view.setProgressMax(n); });
        case MessageType::Progress:
            return applyDecoded<int64_t>(frame, error, number,
                                         [&](int64_t n) { view.setProgress(n); });
        case MessageType::Waiting:
            return applyDecoded<int64_t>(frame, error, number, [&](int64_t n) { view.waiting(n); });
        case MessageType::Running:
            return applyDecoded<bool>(
                frame, error, [](WireReader& r) { return r.boolean(); },
                [&](bool running) { view.setRunning(running); });
        case MessageType::RescueProgress:
            return applyDecoded<RescueProgress>(
                frame, error, readRescueProgress,
                [&](const RescueProgress& p) { view.rescueProgress(p); });
        // ClearAbort has no fields, and any payload byte makes it malformed, with the same reason
        // finish() gives.
        case MessageType::ClearAbort:
            if (!emptyPayload(frame.payload)) {
                error = "bytes left over after the last field";
                return EventApplied::Malformed;
            }
            view.clearAbort();
            return EventApplied::Applied;
        default:
            return EventApplied::NotAnEvent;
    }
}

}  // namespace sectorama::worker
