// SPDX-License-Identifier: GPL-3.0-or-later
// What an operation window offers a running block loop. The loop never knows whether a window,
// a terminal or a test is on the other side.
#pragma once

#include <cstdint>
#include <string>

#include "views/rescue_progress.h"

namespace sectorama {

class OperationView {
  public:
    virtual ~OperationView() = default;
    // Appends one log line; the view adds the CR LF.
    virtual void log(const std::string& line) = 0;
    // Sets the status label.
    virtual void status(const std::string& text) = 0;
    virtual void setProgressMax(int64_t maximum) = 0;
    virtual void setProgress(int64_t value) = 0;
    virtual int64_t progress() const = 0;
    // Lets the event loop run once (repaint, serve the Abort button).
    virtual void pump() = 0;
    // True while the hidden abort field holds exactly "abort".
    virtual bool abortRequested() const = 0;
    // Empties the hidden abort field; every run ends with it, so the next run starts clean.
    virtual void clearAbort() = 0;
    // A run disables the start and Exit buttons and enables Abort; its end reverses that.
    virtual void setRunning(bool running) = 0;
    // Called every few milliseconds while a run waits for its reading, writing or hashing (a read
    // stuck on a failing sector): a window lets its event loop run, so that it repaints and takes
    // Abort; nothing else changes. Not a pump: a block still has exactly one.
    virtual void idle() {}
    // Called while a run waits for something outside it (between the lock's attempts) with the
    // milliseconds waited so far. A window shows nothing for it; a terminal says it is waiting.
    virtual void waiting(int64_t waitedMs) { (void)waitedMs; }
    // What a rescue is doing beyond reading block by block: its pass, the bad areas found so far
    // and how long ago a read last brought data. Called a few times a second while a pass after
    // the first sweep runs, and during the first sweep once it has met a bad area or waits for a
    // read. A window shows it in its status, a terminal in its progress line.
    virtual void rescueProgress(const RescueProgress&) {}
    // A caution for whoever watches a terminal (a device read while in use); the windows keep
    // exactly their log lines and show nothing.
    virtual void warning(const std::string&) {}
};

}  // namespace sectorama
