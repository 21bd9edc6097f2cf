// Waiting for work that may hang in the kernel (a read of a failing sector, a S.M.A.R.T. command
// with its minute of timeout) without freezing a window: the work runs on a thread of its own
// while the caller's thread keeps its view alive.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <utility>

#include "views/operation_view.h"

namespace sectorama {

// How often the waiting caller idles.
inline constexpr std::chrono::milliseconds kOffThreadIdleInterval{15};

// Runs `work` on a thread of its own and waits for it, calling `idle` every few milliseconds
// meanwhile (a window lets its event loop run there). What `work` returns or throws comes back
// here. `work` must not touch what `idle` may change.
template <typename Work>
auto offThread(const std::function<void()>& idle, Work work) -> decltype(work()) {
    std::future<decltype(work())> done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(kOffThreadIdleInterval) != std::future_status::ready) idle();
    return done.get();
}

// The same, letting an operation view idle: a read or a flush that hangs never freezes a window.
template <typename Work>
auto offThread(OperationView& view, Work work) -> decltype(work()) {
    return offThread([&view] { view.idle(); }, std::move(work));
}

}  // namespace sectorama
