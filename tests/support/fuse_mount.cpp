// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fuse_mount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "support/fusefat_mount.h"
#include "support/run_tool.h"

namespace sectorama::test {

namespace fs = std::filesystem;

namespace {

// Only FuseKind::Fat maps to fusefat; every other kind runs ntfs-3g.
const char* programOf(FuseKind kind) {
    return kind == FuseKind::Fat ? "fusefat" : "ntfs-3g";
}

// True while another process holds `device` open (both daemons do while they serve it).
bool heldOpen(const std::string& device) {
    // The device's st_rdev is what each open descriptor is matched against. A device that cannot
    // be stat'd counts as not held, so the destructor's wait ends at once.
    struct stat wanted {};
    if (::stat(device.c_str(), &wanted) != 0) return false;
    std::error_code ec;
    // An error reading /proc ends the walk. A process whose fd folder cannot be read, or that
    // exits meanwhile, only sets fdError and is skipped.
    for (fs::directory_iterator proc("/proc", ec), end; !ec && proc != end; proc.increment(ec)) {
        std::error_code fdError;
        for (fs::directory_iterator fd(proc->path() / "fd", fdError), fdEnd;
             !fdError && fd != fdEnd; fd.increment(fdError)) {
            struct stat st {};
            std::error_code linkError;
            // Only descriptors whose link points into /dev are stat'd. The match is by device
            // number, so any node naming the same block device counts.
            if (!fs::read_symlink(fd->path(), linkError).string().starts_with("/dev/")) continue;
            if (::stat(fd->path().c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
                st.st_rdev == wanted.st_rdev)
                return true;
        }
    }
    return false;
}

}  // namespace

bool listedInMountTable(const fs::path& dir) {
    std::ifstream table("/proc/self/mountinfo");
    // The path is padded with spaces so that /mnt/a does not match /mnt/ab. The match is textual,
    // so `dir` must be spelled as the table lists it.
    const std::string wanted = " " + dir.string() + " ";
    for (std::string line; std::getline(table, line);) {
        if (line.find(wanted) != std::string::npos) return true;
    }
    return false;
}

void unmountFuse(const fs::path& dir) {
    // fusermount is preferred when present, and fusermount3 is used otherwise.
    const char* tool = haveTool("fusermount") ? "fusermount" : "fusermount3";
    // If the plain unmount fails, for example because the mount is busy, -z detaches it lazily.
    if (runTool({tool, "-u", dir.string()}).exitCode != 0)
        runTool({tool, "-u", "-z", dir.string()});
}

// FAT defers to missingFuseFat, which runs its own checks including root. Other kinds check
// /dev/fuse and then the daemon program, and the first gap found is reported.
std::string missingFuseSupport(FuseKind kind) {
    if (kind == FuseKind::Fat) return missingFuseFat();
    if (!fs::exists("/dev/fuse")) return "/dev/fuse is missing";
    if (!haveTool(programOf(kind))) return std::string(programOf(kind)) + " is not installed";
    return {};
}

FuseMount::FuseMount(FuseKind kind, const std::string& device, fs::path dir,
                     const std::vector<std::string>& options)
    : device_(device), dir_(std::move(dir)) {
    fs::create_directories(dir_);
    std::vector<std::string> argv{programOf(kind)};
    // The argument order is program, FAT's "-o rw+", the caller's options, device, then directory.
    // For example, Ntfs with {"-o","ro"} gives: ntfs-3g -o ro <device> <dir>.
    if (kind == FuseKind::Fat) argv.insert(argv.end(), {"-o", "rw+"});
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {device_, dir_.string()});
    const ToolResult result = runTool(argv);
    // An exit code of 0 from the daemon launch is taken as mounted. problem_ keeps the output even
    // on success.
    mounted_ = result.exitCode == 0;
    problem_ = result.output;
}

FuseMount::~FuseMount() {
    if (!mounted_) return;
    // A probe still holding the mount (busy under load) must not leave it behind for good.
    if (runTool({"umount", dir_.string()}).exitCode != 0) runTool({"umount", "-l", dir_.string()});
    // Polls at most 200 times at 25 ms, about 5 s, for the daemon to let go of the device. After
    // that it returns without error even if the device is still held.
    for (int i = 0; i < 200 && heldOpen(device_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

}  // namespace sectorama::test
