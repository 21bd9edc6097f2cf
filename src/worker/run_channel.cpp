// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/run_channel.h"

#include "worker/view_events.h"

namespace sectorama::worker {

namespace {

// How often a pump looks at the socket: Abort is seen within this, and a fast run's pump per
// block costs no system call.
constexpr std::chrono::milliseconds kPumpPollInterval{2};
// How long a question waits for the window between looks at the rest of what it sends.
constexpr std::chrono::milliseconds kQuestionWait{100};

}  // namespace

// Callers hold mutex_. The first failed send marks the window gone and requests an abort, and
// every later message is dropped without a further attempt.
void RunChannel::sendLocked(MessageType type, std::span<const uint8_t> payload) {
    if (gone_) return;
    if (!link_.send(type, payload)) {
        gone_ = true;
        abort_ = true;
    }
}

// flushProgress takes mutex_ again. The recursive mutex allows this, and it keeps a held progress
// value ahead of this message.
void RunChannel::send(MessageType type, std::span<const uint8_t> payload) {
    std::lock_guard lock(mutex_);
    flushProgress();
    sendLocked(type, payload);
}

// Example with the 25 ms interval: a value set at 0 ms goes out. Values set at 10 and 20 ms are
// only held, each replacing the last. One set at 30 ms goes out, and the 20 ms value is never
// sent.
void RunChannel::setProgress(int64_t value) {
    std::lock_guard lock(mutex_);
    heldProgress_ = value;
    if (std::chrono::steady_clock::now() - progressSent_ >= kProgressInterval) flushProgress();
}

// The time is taken only when a value actually goes. A value held with nothing after it waits for
// the next send, flush or late enough setProgress.
void RunChannel::flushProgress() {
    std::lock_guard lock(mutex_);
    if (!heldProgress_) return;
    const int64_t value = *heldProgress_;
    heldProgress_.reset();
    progressSent_ = std::chrono::steady_clock::now();
    sendLocked(MessageType::Progress, encodeNumber(value));
}

// This does not lock: it is reached only through take, which runs inside poll's lock.
void RunChannel::refuse(const std::string& reason) {
    sendLocked(MessageType::Error, encodeText(reason));
}

void RunChannel::take(const Frame& frame) {
    switch (static_cast<MessageType>(frame.type)) {
        case MessageType::Abort:
            abort_ = true;
            return;
        case MessageType::Bye:
            // The window is closing: the run ends as an aborted one and the worker with it.
            bye_ = true;
            abort_ = true;
            return;
        // The id must match the question now waiting. Ids come from the session-wide counter, so a
        // late answer to an earlier question is refused rather than taken.
        case MessageType::Answer: {
            const Decoded<Answer> answer = decodeAnswer(frame.payload);
            if (!answer.value) return refuse("Answer refused: " + answer.error);
            if (!awaited_ || answer.value->id != *awaited_)
                return refuse("Answer refused: no question " + std::to_string(answer.value->id) +
                              " is waiting");
            answer_ = answer.value->answer;
            awaited_.reset();
            return;
        }
        case MessageType::Hello:
            return refuse("Hello refused: the worker was greeted already");
        case MessageType::Run:
            return refuse("Run refused: a run is going");
        case MessageType::DeviceCall:
            return refuse("Device call refused: a run is going");
        default:
            return refuse("message type " + std::to_string(frame.type) + " refused: unknown");
    }
}

// Only the first receive waits. After that the wait is zero, so every frame already queued is
// taken before returning. Closed and Broken both count as the window going away.
void RunChannel::poll(std::chrono::milliseconds wait) {
    std::lock_guard lock(mutex_);
    for (;;) {
        if (gone_) return;
        Received in = link_.receive(wait);
        wait = std::chrono::milliseconds(0);
        if (in.kind == Received::Kind::Nothing) return;
        if (in.kind != Received::Kind::Frame) {
            gone_ = true;
            abort_ = true;
            return;
        }
        take(in.frame);
    }
}

// The id is taken from the shared counter before sending. Only an answer, a gone window or Bye
// ends the wait; an Abort alone does not. Each look waits up to kQuestionWait, and no answer gives
// Cancel.
MsgAnswer RunChannel::ask(const std::string& text, MsgIcon icon, const std::string& title,
                          MsgButtons buttons) {
    std::lock_guard lock(mutex_);
    const uint32_t id = ++questionIds_;
    send(MessageType::Question, encodeQuestion({id, text, icon, title, buttons}));
    awaited_ = id;
    answer_.reset();
    while (!answer_ && !over()) poll(kQuestionWait);
    awaited_.reset();
    return answer_.value_or(MsgAnswer::Cancel);
}

void RemoteView::log(const std::string& line) {
    channel_.send(MessageType::Log, encodeText(line));
}

void RemoteView::status(const std::string& text) {
    channel_.send(MessageType::Status, encodeText(text));
}

void RemoteView::setProgressMax(int64_t maximum) {
    channel_.send(MessageType::ProgressMax, encodeNumber(maximum));
}

// The value is kept here so that progress() answers without asking the window. The channel decides
// when it is actually sent.
void RemoteView::setProgress(int64_t value) {
    progress_ = value;
    channel_.setProgress(value);
}

// pump is called often, but polls the socket at most once per kPumpPollInterval. Calls in between
// cost only a clock read.
void RemoteView::pump() {
    const auto now = std::chrono::steady_clock::now();
    if (now - polled_ < kPumpPollInterval) return;
    polled_ = now;
    channel_.poll(std::chrono::milliseconds(0));
}

// The local flag is cleared first, then the window is told, so a newer Abort that arrives later
// still counts.
void RemoteView::clearAbort() {
    channel_.clearAbort();
    channel_.send(MessageType::ClearAbort, {});
}

void RemoteView::setRunning(bool running) {
    channel_.send(MessageType::Running, encodeFlag(running));
}

// Any held progress goes out first, then whatever the window sent is taken without waiting.
void RemoteView::idle() {
    channel_.flushProgress();
    channel_.poll(std::chrono::milliseconds(0));
}

void RemoteView::waiting(int64_t waitedMs) {
    channel_.send(MessageType::Waiting, encodeNumber(waitedMs));
}

void RemoteView::rescueProgress(const RescueProgress& progress) {
    channel_.send(MessageType::RescueProgress, encodeRescueProgress(progress));
}

void RemoteView::warning(const std::string& text) {
    channel_.send(MessageType::Warning, encodeText(text));
}

}  // namespace sectorama::worker
