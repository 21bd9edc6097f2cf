// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's side of one run: the view's calls and the message boxes go out as messages, and
// what the window sends meanwhile comes in (Abort, the answers). A window that goes away counts as
// an Abort, and a question it leaves unanswered as Cancel, so that the run ends as an aborted one
// does, with its map kept and its handles closed.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "views/messages.h"
#include "views/operation_view.h"
#include "worker/link.h"
#include "worker/protocol.h"

namespace sectorama::worker {

class RunChannel {
  public:
    // `questionIds` (not owned) numbers the questions of every run of a session, so that a late
    // answer to an earlier run's question is never taken for this run's.
    RunChannel(Link& link, uint32_t& questionIds) : link_(link), questionIds_(questionIds) {}

    // Sends a view call; a progress value held back goes first, so the order stays the run's.
    void send(MessageType type, std::span<const uint8_t> payload);
    // The progress bar's value is sent at most every kProgressInterval; the last one always goes
    // before anything else and before the result.
    void setProgress(int64_t value);
    void flushProgress();
    // Takes what the window sent, waiting up to `wait` for the first message.
    void poll(std::chrono::milliseconds wait);
    // Shows a box in the window and waits for its answer; Cancel when the window went away.
    MsgAnswer ask(const std::string& text, MsgIcon icon, const std::string& title,
                  MsgButtons buttons);

    bool abortRequested() const { return abort_; }
    void clearAbort() { abort_ = false; }
    // The window went away (EOF, a broken link) or said Bye: the session ends after this run.
    bool over() const { return gone_ || bye_; }

    static constexpr std::chrono::milliseconds kProgressInterval{25};

  private:
    void take(const Frame& frame);
    void refuse(const std::string& reason);
    void sendLocked(MessageType type, std::span<const uint8_t> payload);

    Link& link_;
    std::recursive_mutex mutex_;
    bool abort_ = false;
    bool gone_ = false;
    bool bye_ = false;
    uint32_t& questionIds_;
    std::optional<uint32_t> awaited_;      // the question waiting for its answer
    std::optional<MsgAnswer> answer_;      // its answer, once it came
    std::optional<int64_t> heldProgress_;  // a value not sent yet
    std::chrono::steady_clock::time_point progressSent_{};
};

// The view a run in the worker reports to.
class RemoteView final : public OperationView {
  public:
    explicit RemoteView(RunChannel& channel) : channel_(channel) {}
    void log(const std::string& line) override;
    void status(const std::string& text) override;
    void setProgressMax(int64_t maximum) override;
    void setProgress(int64_t value) override;
    int64_t progress() const override { return progress_; }
    void pump() override;
    bool abortRequested() const override { return channel_.abortRequested(); }
    void clearAbort() override;
    void setRunning(bool running) override;
    void idle() override;
    void waiting(int64_t waitedMs) override;
    void rescueProgress(const RescueProgress& progress) override;
    void warning(const std::string& text) override;

  private:
    RunChannel& channel_;
    int64_t progress_ = 0;
    std::chrono::steady_clock::time_point polled_{};
};

// The boxes a run in the worker shows: each one is a question the window answers.
class RemoteMessages final : public Messages {
  public:
    explicit RemoteMessages(RunChannel& channel) : channel_(channel) {}
    MsgAnswer show(const std::string& text, MsgIcon icon, const std::string& title,
                   MsgButtons buttons) override {
        return channel_.ask(text, icon, title, buttons);
    }

  private:
    RunChannel& channel_;
};

}  // namespace sectorama::worker
