// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for work that may hang in the kernel (a read of a failing sector, a S.M.A.R.T. command
// with its minute of timeout) without freezing a window: the work runs on a thread of its own
// while the caller's thread keeps its view alive.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "views/operation_view.h"

namespace sectorama {

// How often the waiting caller idles.
inline constexpr std::chrono::milliseconds kOffThreadIdleInterval{15};

// How long a waiting caller first keeps polling before it sleeps: a read from a fast disk or the
// page cache is back by then, and a caller put to sleep and woken again would cost more than it.
inline constexpr std::chrono::microseconds kOffThreadSpin{200};

// Waits for `done`, calling `idle` every few milliseconds meanwhile; what the work returned or
// threw comes back here.
template <typename Result>
Result waitIdling(std::future<Result>& done, const std::function<void()>& idle) {
    const auto spinUntil = std::chrono::steady_clock::now() + kOffThreadSpin;
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < spinUntil) {
    }
    while (done.wait_for(kOffThreadIdleInterval) != std::future_status::ready) idle();
    return done.get();
}

// Runs `work` on a thread of its own and waits for it, calling `idle` every few milliseconds
// meanwhile (a window lets its event loop run there). `work` must not touch what `idle` may
// change.
template <typename Work>
auto offThread(const std::function<void()>& idle, Work work) -> decltype(work()) {
    std::future<decltype(work())> done = std::async(std::launch::async, std::move(work));
    return waitIdling(done, idle);
}

// The same, letting an operation view idle: a read or a flush that hangs never freezes a window.
template <typename Work>
auto offThread(OperationView& view, Work work) -> decltype(work()) {
    return offThread([&view] { view.idle(); }, std::move(work));
}

// One thread that runs the work it is handed, in order, while each caller waits idling as
// offThread's does: for a loop that hands over a piece of work per step, where a thread started
// per step would cost more than a fast disk's read.
class OffThreadWorker {
  public:
    OffThreadWorker();
    // Ends the thread once the work handed to it is done.
    ~OffThreadWorker();
    OffThreadWorker(const OffThreadWorker&) = delete;
    OffThreadWorker& operator=(const OffThreadWorker&) = delete;

    template <typename Work>
    auto run(const std::function<void()>& idle, Work work) -> decltype(work()) {
        using Result = decltype(work());
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        std::future<Result> done = task->get_future();
        hand([task] { (*task)(); });
        return waitIdling(done, idle);
    }
    template <typename Work>
    auto run(OperationView& view, Work work) -> decltype(work()) {
        return run([&view] { view.idle(); }, std::move(work));
    }

  private:
    void hand(std::function<void()> job);
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest exists
};

}  // namespace sectorama
