// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/cli_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "cli/cli.h"

extern char** environ;

namespace sectorama::test {

CliRun cli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::runCli(args, out, err);
    return {status, out.str(), err.str()};
}

// Blocking SIGINT first keeps the raised signal pending instead of ending the process, so the run
// can find it.
CliRun cliInterrupted(const std::vector<std::string>& args) {
    sigset_t interrupt;
    sigset_t old;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &interrupt, &old);
    std::raise(SIGINT);
    CliRun result = cli(args);
    // A zero timeout takes a still-pending SIGINT without waiting; otherwise restoring the old
    // mask would deliver it.
    const timespec none{};
    ::sigtimedwait(&interrupt, nullptr, &none);  // in case the run never looked
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return result;
}

CliProcess::CliProcess(const std::vector<std::string>& args) {
    int pipeFds[2];
    // On failure pid_ and errFd_ stay -1: readSome returns false, and finish returns -1.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The child's stderr becomes the pipe's write end; O_CLOEXEC closes the child's original pipe
    // descriptors.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    std::vector<std::string> argv{SECTORAMA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    errFd_ = pipeFds[0];
}

CliProcess::~CliProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        finish();
    }
    if (errFd_ >= 0) ::close(errFd_);
}

bool CliProcess::readSome() {
    char buffer[4096];
    const ssize_t n = errFd_ >= 0 ? ::read(errFd_, buffer, sizeof buffer) : 0;
    if (n <= 0) return false;
    err_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool CliProcess::waitFor(const std::string& text) {
    while (err_.find(text) == std::string::npos) {
        if (!readSome()) return false;
    }
    return true;
}

void CliProcess::signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
}

int CliProcess::finish() {
    while (readSome()) {
    }
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child ended by a signal yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sectorama::test
