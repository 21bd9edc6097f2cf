// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/failing_disk.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "support/fuse_mount.h"
#include "support/run_tool.h"

// Handed to posix_spawn so the daemon inherits this process's environment.
extern char** environ;

namespace sectorama::test {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// Each bad range becomes "--bad begin:end", which parseOptions rejects unless begin is below end;
// image and mount folder come last as the two positional arguments.
std::vector<std::string> daemonArguments(const fs::path& image, const FailingDiskOptions& o,
                                         const fs::path& log, const fs::path& mountDir) {
    std::vector<std::string> argv{SECTORAMA_FAILDISK_PATH};
    for (const ByteRange& r : o.bad)
        argv.insert(argv.end(), {"--bad", std::to_string(r.begin) + ":" + std::to_string(r.end)});
    argv.insert(argv.end(), {"--delay-ms", std::to_string(o.failDelayMs), "--good-delay-ms",
                             std::to_string(o.goodDelayMs), "--sector",
                             std::to_string(o.sectorSize), "--log", log.string()});
    if (o.healOnWrite) argv.emplace_back("--heal-on-write");
    if (o.fsyncErofs) argv.emplace_back("--fsync-erofs");
    argv.insert(argv.end(), {image.string(), mountDir.string()});
    return argv;
}

// The child's wait status once it has ended within `timeout`; nothing while it still runs.
std::optional<int> waitFor(pid_t pid, milliseconds timeout) {
    // Polls with WNOHANG every 10 ms and returns the raw wait status; once it returns a status the
    // child is reaped and its pid must not be waited on again.
    const auto deadline = steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        if (steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(milliseconds(10));
    }
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Sectors 10 and 11 of 4096 bytes give {40960, 49152}; overflow of the products is not checked.
ByteRange sectorRange(uint64_t first, uint64_t count, uint32_t sectorSize) {
    return {first * sectorSize, (first + count) * sectorSize};
}

std::string missingFailingDiskSupport() {
    if (std::string missing = missingLoopSupport({"losetup", "fusermount3"}); !missing.empty())
        return missing;
    if (!fs::exists("/dev/fuse")) return "/dev/fuse is missing";
    return {};
}

// The steps run in order: support check, mount folder, daemon, wait for the mount, then a loop
// device over the file inside that mount. Any failure sets problem_ and calls stop(), leaving an
// object whose node() is empty.
FailingDisk::FailingDisk(const fs::path& image, FailingDiskOptions options) {
    problem_ = missingFailingDiskSupport();
    if (!problem_.empty()) return;
    mountDir_ = temp_ / "mnt";
    fs::create_directory(mountDir_);
    mountDir_ = fs::canonical(mountDir_);  // as the mount table lists it
    log_ = temp_ / "requests.log";
    if (!startDaemon(daemonArguments(fs::absolute(image), options, log_, mountDir_)) ||
        !waitForMount()) {
        stop();
        return;
    }
    // Needs the mount to be up, since file() lies under mountDir_.
    loop_ = std::make_unique<LoopDevice>(file(), options.sectorSize);
    if (!loop_->attached()) {
        problem_ = "no loop device over the faildisk file: " + loop_->problem();
        stop();
    }
}

FailingDisk::~FailingDisk() {
    stop();
}

bool FailingDisk::startDaemon(const std::vector<std::string>& argv) {
    const fs::path output = temp_ / "faildisk.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin reads /dev/null; stdout goes to a new faildisk.out (O_EXCL fails the spawn if it
    // exists) and stderr is duplicated onto it, so waitForMount can quote what the daemon printed.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> raw;
    // The pointers point into `argv`'s strings and stay valid only while `argv` lives, which
    // covers the spawn call.
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    const int error = ::posix_spawn(&daemon_, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0) return true;
    // With daemon_ at -1, stop() neither unmounts nor waits for a process.
    daemon_ = -1;
    problem_ = "faildisk could not be started: " + std::string(std::strerror(error));
    return false;
}

bool FailingDisk::waitForMount() {
    // Bounded, so that a daemon that hangs cannot hang the test.
    const auto deadline = steady_clock::now() + std::chrono::seconds(30);
    while (steady_clock::now() < deadline) {
        if (listedInMountTable(mountDir_)) return true;
        int status = 0;
        // The daemon ended before mounting; it is reaped here, so daemon_ is cleared to keep
        // stop() from waiting on it again.
        if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
            daemon_ = -1;
            problem_ = "faildisk ended without mounting: " + fileText(temp_ / "faildisk.out");
            return false;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    // daemon_ is still set on timeout, so the constructor's stop() unmounts and reaps it.
    problem_ = "faildisk did not mount within 30 s";
    return false;
}

int FailingDisk::stop() {
    loop_.reset();  // the loop device holds the daemon's file: it goes first
    // Never started or already reaped: returns -1, which makes a second call, such as the
    // destructor's after an explicit stop(), do nothing.
    if (daemon_ <= 0) return -1;
    // Unmounting first lets the daemon end on its own before reapDaemon starts escalating.
    if (listedInMountTable(mountDir_)) unmountFuse(mountDir_);
    const int status = reapDaemon();
    daemon_ = -1;
    // A killed daemon leaves its mount behind, unreachable.
    if (listedInMountTable(mountDir_)) runTool({"umount", "-l", mountDir_.string()});
    return status;
}

int FailingDisk::reapDaemon() {
    // Gives the daemon 10 s to end, then 5 s after SIGTERM, then SIGKILL with a blocking wait; a
    // kill or an end by signal both yield -1.
    std::optional<int> status = waitFor(daemon_, milliseconds(10000));
    if (!status) {
        ::kill(daemon_, SIGTERM);
        status = waitFor(daemon_, milliseconds(5000));
    }
    if (!status) {
        ::kill(daemon_, SIGKILL);
        ::waitpid(daemon_, nullptr, 0);
        return -1;
    }
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

const std::string& FailingDisk::node() const {
    static const std::string none;
    // A static empty string keeps the returned reference valid when there is no loop device.
    return loop_ ? loop_->node() : none;
}

std::vector<DiskRequest> FailingDisk::requests() const {
    std::vector<DiskRequest> out;
    std::ifstream in(log_);
    std::string kind;
    std::string result;
    DiskRequest r;
    // Each line holds kind, offset, size and result separated by whitespace; reading stops at the
    // first line that does not parse, and a missing log gives an empty list. Any kind other than
    // "write" counts as a read, and any result other than "ok" as a failure.
    while (in >> kind >> r.offset >> r.size >> result) {
        r.write = kind == "write";
        r.ok = result == "ok";
        out.push_back(r);
    }
    return out;
}

uint64_t FailingDisk::failedReads() const {
    uint64_t count = 0;
    for (const DiskRequest& r : requests()) count += !r.write && !r.ok;
    return count;
}

uint64_t FailingDisk::readsTouching(uint64_t begin, uint64_t end) const {
    uint64_t count = 0;
    for (const DiskRequest& r : requests())
        count += !r.write && r.offset < end && begin < r.offset + r.size;
    return count;
}

void FailingDisk::clearLog() {
    // The daemon appends (O_APPEND): its next line lands at the start of the emptied file.
    std::error_code ec;
    // Errors, such as a log not yet created, are ignored.
    fs::resize_file(log_, 0, ec);
}

}  // namespace sectorama::test
