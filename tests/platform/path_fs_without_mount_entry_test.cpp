// SPDX-License-Identifier: GPL-3.0-or-later
// The file system that holds a path where the mount table has no entry for it: a chroot into a
// plain folder (no /proc inside, and the folder is no mount point), or into a tmpfs mounted in a
// private mount namespace.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/linux/host_path_fs.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// What hostPathFsName answers for a path not made yet, in a child chrooted into `root` (with a
// tmpfs mounted on it first, in a mount namespace of the child's own, when `tmpfs`). A reason
// starting with '!' when the child could not get there.
std::string nameInChroot(const fs::path& root, bool tmpfs) {
    int fds[2];
    if (::pipe(fds) != 0) return "!pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string answer;
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            answer = std::string("!no private mount namespace: ") + std::strerror(errno);
        else if (tmpfs && ::mount("sectorama", root.c_str(), "tmpfs", 0, "size=1m") != 0)
            answer = std::string("!no tmpfs: ") + std::strerror(errno);
        else if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0)
            answer = std::string("!no chroot: ") + std::strerror(errno);
        else
            answer = hostPathFsName("/not/yet/there.img");
        const ssize_t written = ::write(fds[1], answer.data(), answer.size());
        ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return "!the child did not finish";
    return answer;
}

TEST(PathFsWithoutMountEntry, TheFileSystemIsFoundInAChroot) {
    if (::geteuid() != 0) GTEST_SKIP() << "a chroot and a private mount namespace need root";
    test::TempDir temp;
    const std::string outside = hostPathFsName(temp.path().string());
    ASSERT_FALSE(outside.empty()) << "the mount table names no file system for " << temp.path();
    struct Row {
        const char* what;
        bool tmpfs;
        std::string expected;
    };
    const Row rows[] = {{"a plain folder", false, outside}, {"a tmpfs", true, "TMPFS"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path root = temp / (row.tmpfs ? "tmpfs" : "plain");
        fs::create_directories(root);
        const std::string answer = nameInChroot(root, row.tmpfs);
        if (answer.starts_with('!')) GTEST_SKIP() << answer.substr(1);
        EXPECT_EQ(answer, row.expected);
    }
}

}  // namespace
}  // namespace sectorama
