// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/command_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/common/run_and_wait.h"
#include "platform/linux/user_launch.h"

extern char** environ;

namespace sectorama {

namespace {

// The child gets default signal handling and an empty mask whatever the caller had blocked, and
// a session of its own so that the terminal's signals do not reach it.
pid_t spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return -1;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // A child that would inherit this process's blocked signals or its terminal is not started.
    const bool arranged =
        posix_spawnattr_setflags(
            &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID) == 0 &&
        posix_spawnattr_setsigmask(&attr, &none) == 0 &&
        posix_spawnattr_setsigdefault(&attr, &all) == 0;
    pid_t pid = -1;
    const int rc =
        arranged ? posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ) : -1;
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

// A waiter thread per child reaps exactly that pid: no SIGCHLD handler, nothing process-wide
// that could take another component's children. False when there was no child.
bool reapWhenDone(pid_t pid) {
    if (pid < 0) return false;
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child is reaped when this process ends; it still runs.
    }
    return true;
}

class SpawnRunner final : public CommandRunner {
  public:
    int run(const std::vector<std::string>& argv) override { return runAndWait(argv).exitCode; }

    ProgramOutcome runForErrors(const std::vector<std::string>& argv) override {
        ProgramResult result = runAndWaitForErrors(argv);
        return {result.exitCode, std::move(result.output)};
    }

    bool start(const std::vector<std::string>& argv) override {
        return reapWhenDone(spawnDetached(argv));
    }

    bool startAs(const std::vector<std::string>& argv, const InvokingUser& user) override {
        return reapWhenDone(spawnAsUser(argv, user));
    }
};

}  // namespace

std::shared_ptr<CommandRunner> makeSpawnRunner() {
    return std::make_shared<SpawnRunner>();
}

}  // namespace sectorama
