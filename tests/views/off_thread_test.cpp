// SPDX-License-Identifier: GPL-3.0-or-later
// Work waited for off the caller's thread, by a thread per piece (offThread) or by one worker for
// many: the work runs on another thread, the caller idles while it waits, and what the work
// returns or throws comes back to the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "views/off_thread.h"

namespace sectorama {
namespace {

using Wait = std::function<int(const std::function<void()>& idle, std::function<int()> work)>;

TEST(OffThread, WorkRunsElsewhereWhileTheCallerIdlesAndItsOutcomeComesBack) {
    OffThreadWorker worker;
    const struct {
        const char* name;
        Wait wait;
    } forms[] = {
        {"a thread per piece", [](auto& idle, auto work) { return offThread(idle, work); }},
        {"one worker", [&worker](auto& idle, auto work) { return worker.run(idle, work); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> idled = false;
        int idles = 0;
        const auto idle = [&] {
            ++idles;
            idled = true;
        };
        for (int piece = 1; piece <= 3; ++piece) {
            idled = false;
            EXPECT_EQ(form.wait(idle,
                                [&, piece] {
                                    EXPECT_NE(std::this_thread::get_id(), caller);
                                    while (!idled) std::this_thread::yield();
                                    return piece * 10;
                                }),
                      piece * 10);
        }
        EXPECT_GE(idles, 3);
        EXPECT_THROW(form.wait(idle, []() -> int { throw std::runtime_error("disk gone"); }),
                     std::runtime_error);
    }
}

}  // namespace
}  // namespace sectorama
