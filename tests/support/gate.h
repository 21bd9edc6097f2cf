// SPDX-License-Identifier: GPL-3.0-or-later
// A wait that the test ends: a double's call blocks on it as a read of a failing sector or a
// S.M.A.R.T. command hangs in the kernel, until the test has seen what it wants and releases it.
// A deadline opens it anyway, so that a wait on the wrong thread (the window's own) fails the test
// instead of hanging it; expired() then says so.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sectorama::test {

class Gate {
  public:
    explicit Gate(std::chrono::milliseconds deadline = std::chrono::seconds(10))
        : deadline_(deadline) {}

    // Blocks until the gate is released or its deadline passed; once open it stays open.
    void wait() {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        if (!wake_.wait_for(lock, deadline_, [this] { return released_; })) {
            expired_ = true;
            released_ = true;
        }
        waiting_ = false;
    }
    // True while a call waits at the gate.
    bool waiting() {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
    }
    // True when the deadline, not the test, opened the gate.
    bool expired() {
        const std::lock_guard lock(mutex_);
        return expired_;
    }

  private:
    const std::chrono::milliseconds deadline_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool waiting_ = false;
    bool released_ = false;
    bool expired_ = false;
};

}  // namespace sectorama::test
