// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/user_launch.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/common/run_and_wait.h"
#include "platform/common/unique_fd.h"

extern char** environ;

namespace sectorama {

namespace {

// The user's supplementary groups, from the group database (not callable after the fork).
std::vector<gid_t> groupsOf(const InvokingUser& user) {
    int count = 32;
    std::vector<gid_t> groups;
    for (int tries = 0; tries < 8; ++tries) {
        groups.resize(static_cast<std::size_t>(count));
        const int wanted = count;
        // getgrouplist fails when the buffer is too short and sets count to the size needed. The
        // buffer is resized to that, or doubled when count did not grow, for at most eight tries.
        if (::getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            return groups;
        }
        if (count <= wanted) count = wanted * 2;
    }
    // When no list can be had, the child keeps only its primary group.
    return {user.gid};
}

// The pointers point into `texts`, which must outlive them and not be resized; the trailing
// nullptr ends the array, as execve expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// After the fork: system calls only. Reports the errno of the step that failed down `report`.
[[noreturn]] void becomeUserAndExec(const InvokingUser& user, const std::vector<gid_t>& groups,
                                    const char* program, char* const* argv, char* const* envp,
                                    int report) {
    sigset_t none;
    sigemptyset(&none);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    // Signal handlers and the signal mask inherited from the parent are reset, so the new program
    // starts with default signal handling.
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &byDefault, nullptr);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The order matters: setgroups and setgid need root and so come before setuid. setsid puts the
    // child in a new session, away from the parent's terminal.
    const bool dropped = ::setsid() >= 0 && ::setgroups(groups.size(), groups.data()) == 0 &&
                         ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0 &&
                         // root's privileges must be gone for good
                         ::setuid(0) != 0;
    // A home the user cannot enter leaves the program in "/".
    if (dropped && (::chdir(user.home.c_str()) == 0 || ::chdir("/") == 0))
        ::execve(program, argv, envp);
    // The errno of the failed step goes down the pipe; _exit then ends the child without running
    // exit handlers or flushing streams copied from the parent.
    const int error = errno != 0 ? errno : EPERM;
    const ssize_t reported = ::write(report, &error, sizeof error);
    (void)reported;
    ::_exit(127);
}

}  // namespace

std::vector<std::string> userEnvironment(char* const* environment, const InvokingUser& user) {
    std::vector<std::string> result;
    // A null environment yields only the three user entries appended below.
    for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("HOME=") || text.starts_with("USER=") || text.starts_with("LOGNAME="))
            continue;
        result.emplace_back(text);
    }
    // The user's values are appended after the inherited ones, which were removed, so each of the
    // three names appears once.
    result.push_back("HOME=" + user.home);
    result.push_back("USER=" + user.name);
    result.push_back("LOGNAME=" + user.name);
    return result;
}

pid_t spawnAsUser(const std::vector<std::string>& argv, const InvokingUser& user) {
    // An empty command, or root as the target user, is refused before any process is made.
    if (argv.empty() || argv.front().empty() || user.uid == 0) return -1;
    const std::string program = findProgram(argv.front());
    // These are copies because pointersTo needs non-const strings, and they must outlive the fork.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = userEnvironment(environ, user);
    const std::vector<char*> argPointers = pointersTo(args);
    const std::vector<char*> envPointers = pointersTo(env);
    const std::vector<gid_t> groups = groupsOf(user);
    int channel[2];
    // O_CLOEXEC makes a successful execve close the child's write end, so the parent's read then
    // returns 0.
    if (::pipe2(channel, O_CLOEXEC) != 0) return -1;
    UniqueFd reading(channel[0]);
    UniqueFd writing(channel[1]);
    const pid_t pid = ::fork();
    // On a failed fork, both pipe ends are closed as the UniqueFd objects go out of scope.
    if (pid < 0) return -1;
    if (pid == 0)
        becomeUserAndExec(user, groups, program.c_str(), argPointers.data(), envPointers.data(),
                          writing.get());
    // The parent closes its own write end; otherwise the read below would never see end of file.
    writing.reset();
    // The channel closes at the exec: anything read from it is why the child did not get there.
    int error = 0;
    ssize_t got;
    // The read is retried after EINTR. Any bytes received mean the child failed before it reached
    // exec.
    do got = ::read(reading.get(), &error, sizeof error);
    while (got < 0 && errno == EINTR);
    if (got == 0) return pid;
    // The failed child is reaped so that it does not linger as a zombie, and the caller gets -1.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

}  // namespace sectorama
