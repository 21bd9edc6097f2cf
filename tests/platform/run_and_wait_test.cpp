// SPDX-License-Identifier: GPL-3.0-or-later
// Outside programs run and waited for: what happens when the child's streams cannot be set up,
// and when a signal interrupts the wait for its output.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/common/run_and_wait.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

int failingInit(posix_spawn_file_actions_t*) {
    return ENOMEM;
}
int failingDup2(posix_spawn_file_actions_t*, int, int) {
    return ENOMEM;
}
int secondDup2Fails(posix_spawn_file_actions_t* actions, int fd, int newFd) {
    return newFd == 1 ? ENOMEM : ::posix_spawn_file_actions_adddup2(actions, fd, newFd);
}

// A child whose output would go nowhere, or whose stdin would be the caller's, must not run at
// all: its result could not be judged.
TEST(RunAndWait, AChildWhoseStreamsCannotBeSetUpIsNotStarted) {
    struct Case {
        const char* name;
        SpawnFileActionCalls calls;
    };
    Case cases[] = {{"init", {}}, {"every dup2", {}}, {"stdout's dup2", {}}};
    cases[0].calls.init = failingInit;
    cases[1].calls.adddup2 = failingDup2;
    cases[2].calls.adddup2 = secondDup2Fails;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto marker = dir / "ran";
        const ProgramResult result = runAndWait({"touch", marker.string()}, {}, c.calls);
        EXPECT_EQ(result.exitCode, -1);
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
}

// A program that is not there is told apart from one that ran and failed.
TEST(RunAndWait, AProgramNotFoundIsNotStarted) {
    struct Case {
        std::string program;
        bool started;
        int exitCode;
    };
    const Case cases[] = {{"sectorama-no-such-tool", false, -1}, {"false", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const ProgramResult result = runAndWait({c.program});
        EXPECT_EQ(result.started, c.started);
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
}

void onSignal(int) {}

// A handler installed without SA_RESTART makes a blocked read return EINTR; the output that
// follows must still be collected.
TEST(RunAndWait, ASignalDuringTheReadDoesNotCutTheOutput) {
    struct sigaction action {};
    struct sigaction old {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);
    const pthread_t caller = ::pthread_self();
    std::atomic<bool> done{false};
    // Signals until the call returns, so that some arrive while it waits for the child.
    std::thread signaller([&] {
        while (!done) {
            ::pthread_kill(caller, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const ProgramResult result = runAndWait({"sh", "-c", "sleep 0.5; echo late"});
    done = true;
    signaller.join();
    ::sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "late\n");
}

}  // namespace
}  // namespace sectorama
