// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/run_and_wait.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace sectorama {

// Tools such as mkntfs live in sbin, which an ordinary user's PATH may lack.
std::string findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path != nullptr ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return name;
}

namespace {

// Both ends of a channel, closed on every path.
struct Channel {
    int fds[2] = {-1, -1};
    ~Channel() {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int end) {
        if (fds[end] >= 0) ::close(fds[end]);
        fds[end] = -1;
    }
};

// The child's stdin from `in`, its stderr into `out` and its stdout there too, or to /dev/null
// when `errorsOnly`; false when any of it could not be arranged (the actions are then destroyed
// already).
bool childStreams(const SpawnFileActionCalls& calls, posix_spawn_file_actions_t& actions, int in,
                  int out, bool errorsOnly) {
    if (calls.init(&actions) != 0) return false;
    const int stdoutSet =
        errorsOnly ? ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0)
                   : calls.adddup2(&actions, out, 1);
    if (calls.adddup2(&actions, in, 0) != 0 || stdoutSet != 0 ||
        calls.adddup2(&actions, out, 2) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    return true;
}

// Writes all of `input`, resuming after signals. MSG_NOSIGNAL: a child that exits without reading
// its input must not end this process with SIGPIPE.
void sendAll(int fd, const std::string& input) {
    std::size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = ::send(fd, input.data() + done, input.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Everything the child writes until it closes its end; a read interrupted by a signal goes on.
void receiveAll(int fd, std::string& output) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        output.append(buffer, static_cast<std::size_t>(n));
    }
}

ProgramResult run(const std::vector<std::string>& argv, const std::string& input,
                  const SpawnFileActionCalls& calls, bool errorsOnly) {
    ProgramResult result;
    Channel out;
    Channel in;  // a socket pair, so that writing to a child gone away is an error, not a signal
    if (argv.empty() || ::pipe2(out.fds, O_CLOEXEC) != 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in.fds) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    if (!childStreams(calls, actions, in.fds[0], out.fds[1], errorsOnly)) return result;
    const std::string program = findProgram(argv[0]);
    std::vector<char*> args;
    args.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < argv.size(); ++i)
        args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    in.closeEnd(0);
    out.closeEnd(1);
    if (spawned != 0) return result;
    result.started = true;
    // Small inputs (a partition script, an answer) fit the socket's buffer, so writing before
    // reading cannot block.
    sendAll(in.fds[1], input);
    in.closeEnd(1);
    receiveAll(out.fds[0], result.output);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

ProgramResult runAndWait(const std::vector<std::string>& argv, const std::string& input,
                         const SpawnFileActionCalls& calls) {
    return run(argv, input, calls, false);
}

ProgramResult runAndWaitForErrors(const std::vector<std::string>& argv) {
    return run(argv, {}, {}, true);
}

}  // namespace sectorama
