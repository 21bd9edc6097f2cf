// SPDX-License-Identifier: GPL-3.0-or-later
// An operation window on a terminal: log lines on stderr, a progress line redrawn a few times a
// second when stderr is a terminal, and Ctrl-C as the Abort button.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "transfer/transfer_engine.h"
#include "views/operation_view.h"

namespace sectorama::cli {

// While it lives, SIGINT, SIGTERM and SIGHUP do not end the process but wait in a signalfd that
// poll() empties: no handler, no global flag. The old signal mask comes back afterwards.
class InterruptAsAbort {
  public:
    InterruptAsAbort();
    ~InterruptAsAbort();
    InterruptAsAbort(const InterruptAsAbort&) = delete;
    InterruptAsAbort& operator=(const InterruptAsAbort&) = delete;
    // True when Ctrl-C was pressed (or the run was told to end) since the last call.
    bool poll();

  private:
    int fd_ = -1;
    sigset_t oldMask_{};
};

class TerminalView final : public OperationView {
  public:
    // progressLine: draw the progress line (stderr is a terminal). stepBytes: what one step of
    // the progress bar reads, for the rate (a TransferBlock unless the run says otherwise).
    TerminalView(std::ostream& err, bool progressLine, int64_t stepBytes = kTransferBlockBytes)
        : err_(err), progressLine_(progressLine), stepBytes_(stepBytes) {}
    ~TerminalView() override;

    void log(const std::string& line) override;
    void status(const std::string&) override {}
    void setProgressMax(int64_t maximum) override;
    void setProgress(int64_t value) override;
    int64_t progress() const override { return value_; }
    void pump() override;
    // While a read or a flush keeps the run waiting: Ctrl-C is taken, the progress line stays
    // alive and, past a second, says how long the disk has kept it waiting.
    void idle() override;
    void rescueProgress(const RescueProgress& progress) override;
    bool abortRequested() const override { return abort_; }
    void clearAbort() override { abort_ = false; }
    void setRunning(bool) override {}
    // Past a second, says once that the run waits (for the lock), so that it does not look hung.
    void waiting(int64_t waitedMs) override;
    void warning(const std::string& text) override;

  private:
    void drawProgress(std::chrono::steady_clock::time_point now);
    void clearProgress();
    void takeInterrupt(std::chrono::steady_clock::time_point now);

    std::ostream& err_;
    bool progressLine_;
    int64_t stepBytes_;
    InterruptAsAbort interrupt_;
    bool abort_ = false;
    int64_t maximum_ = 0;
    int64_t value_ = 0;
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point lastDraw_{};
    std::chrono::steady_clock::time_point lastInterruptCheck_{};
    std::chrono::steady_clock::time_point lastPump_{};
    std::string rescueText_;   // what the rescue does, after the rate
    std::string waitingText_;  // "waiting for the disk (N s)" while a read keeps the run waiting
    bool drawn_ = false;
    bool waitShown_ = false;
};

// The progress line's text for `done` of `total` steps of `stepBytes` after `seconds`: percent,
// rate, time left.
std::string progressText(int64_t done, int64_t total, double seconds,
                         int64_t stepBytes = kTransferBlockBytes);

// True when `err` is this process's stderr and that is a terminal.
bool isTerminal(const std::ostream& err);

}  // namespace sectorama::cli
