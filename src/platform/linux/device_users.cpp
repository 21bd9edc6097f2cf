// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/device_users.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/linux/mount_table.h"

namespace sectorama {

namespace fs = std::filesystem;

namespace {

// Linear search by the number built from major and minor; the first match wins, nullptr when none
// matches.
const BlockDevice* deviceNumbered(const std::vector<BlockDevice>& devices, dev_t number) {
    for (const BlockDevice& d : devices) {
        if (makedev(d.major, d.minor) == number) return &d;
    }
    return nullptr;
}

// The device a mount comes from: its device number, else its source when that is a device node.
const BlockDevice* mountSource(const std::vector<BlockDevice>& devices, const MountEntry& mount) {
    // The mountinfo number is tried first. The source is stat'ed only when it is an absolute path,
    // so sources such as "tmpfs" or "server:/share" are never touched.
    if (const BlockDevice* d = deviceNumbered(devices, makedev(mount.major, mount.minor))) return d;
    struct stat st {};
    if (!mount.source.starts_with('/') || ::stat(mount.source.c_str(), &st) != 0 ||
        !S_ISBLK(st.st_mode))
        return nullptr;
    return deviceNumbered(devices, st.st_rdev);
}

// Yields an empty string when the file cannot be opened or read.
std::string wholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// cmdline ends each argument with a NUL: "ls\0-l\0" gives at=0, end=2, "ls"; at=3, end=5, "-l";
// at=6 stops. A last argument without a NUL is kept, and an empty file gives no arguments.
std::vector<std::string> commandLine(const fs::path& processDir) {
    std::vector<std::string> args;
    const std::string text = wholeFile(processDir / "cmdline");
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\0', at), text.size());
        args.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return args;
}

std::optional<int> processNumber(const std::string& name) {
    int pid = 0;
    // The whole name must parse as an int, so entries such as "self", "sys" or "12x" are skipped.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return pid;
}

// The device among `devices` that descriptor link `fd` of a process reaches. Only links into
// /dev are followed: a stat on a file of a hung FUSE mount could wait for ever.
const BlockDevice* heldDevice(const std::vector<BlockDevice>& devices, const fs::path& fd) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(fd, ec);
    if (ec || !target.string().starts_with("/dev/")) return nullptr;
    struct stat st {};
    // stat through the fd link reaches the open file itself, not a name looked up again.
    if (::stat(fd.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return nullptr;
    return deviceNumbered(devices, st.st_rdev);
}

// Joins the arguments with single spaces. When the command line is empty, comm stands in, giving
// for example "(kworker)".
std::string holderText(const DeviceHolder& holder) {
    std::string command;
    for (const std::string& arg : holder.args) command += (command.empty() ? "" : " ") + arg;
    if (command.empty()) command = holder.name;
    return holder.node + " is held open by process " + std::to_string(holder.pid) + " (" + command +
           ")";
}

// A FUSE mount whose daemon is one of the holders: it was given the mount point as an argument.
bool servedByHolder(const std::vector<DeviceHolder>& holders, const MountEntry& mount) {
    std::error_code ec;
    const fs::path point = fs::weakly_canonical(mount.mountPoint, ec);
    for (const DeviceHolder& holder : holders) {
        for (const std::string& arg : holder.args) {
            std::error_code argError;
            // operator/ keeps an absolute argument as it is and puts a relative one under cwd: cwd
            // /home/u with "mnt" gives /home/u/mnt. Every argument is compared, options included.
            if (!arg.empty() && fs::weakly_canonical(holder.cwd / arg, argError) == point)
                return true;
        }
    }
    return false;
}

// Keeps first-seen order and drops exact repeats, such as one mount listed twice in mountinfo.
void addOnce(std::vector<std::string>& texts, std::string text) {
    if (std::find(texts.begin(), texts.end(), text) == texts.end())
        texts.push_back(std::move(text));
}

}  // namespace

// Walks each numeric /proc entry except this process, and each of its descriptor links. comm,
// cmdline and cwd are read for every matching descriptor. An error while listing /proc ends the
// walk, and an unreadable fd directory skips that process.
std::vector<DeviceHolder> processesHolding(const std::vector<BlockDevice>& devices,
                                           const fs::path& proc) {
    std::vector<DeviceHolder> holders;
    const int self = ::getpid();
    std::error_code ec;
    for (fs::directory_iterator it(proc, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<int> pid = processNumber(it->path().filename().string());
        if (!pid || *pid == self) continue;
        std::error_code fdError;
        for (fs::directory_iterator fd(it->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd;
             fd.increment(fdError)) {
            const BlockDevice* held = heldDevice(devices, fd->path());
            if (held == nullptr) continue;
            std::string name = wholeFile(it->path() / "comm");
            while (!name.empty() && name.back() == '\n') name.pop_back();
            std::error_code cwdError;
            DeviceHolder holder{*pid, std::move(name), commandLine(it->path()),
                                fs::read_symlink(it->path() / "cwd", cwdError),
                                held->node.string()};
            // A process with several descriptors on one node is recorded once per node.
            const bool known =
                std::any_of(holders.begin(), holders.end(), [&](const DeviceHolder& h) {
                    return h.pid == holder.pid && h.node == holder.node;
                });
            if (!known) holders.push_back(std::move(holder));
        }
    }
    return holders;
}

// Mounts are listed first, then sysfs holders (kernel devices such as dm-0), then processes.
std::vector<std::string> usersOf(const std::vector<BlockDevice>& devices, const fs::path& proc) {
    std::vector<std::string> texts;
    for (const MountEntry& mount : readMountTable(proc / "self" / "mountinfo")) {
        if (const BlockDevice* d = mountSource(devices, mount))
            addOnce(texts, d->node.string() + " is mounted on " + mount.mountPoint.string());
    }
    for (const BlockDevice& d : devices) {
        std::error_code ec;
        for (fs::directory_iterator it(d.sysfsDir / "holders", ec), end; !ec && it != end;
             it.increment(ec))
            addOnce(texts, d.node.string() + " is held by " + it->path().filename().string());
    }
    for (const DeviceHolder& holder : processesHolding(devices, proc))
        addOnce(texts, holderText(holder));
    return texts;
}

// A direct match of st_dev means a kernel mount of one of the devices. Otherwise only mounts
// carrying the file's number are checked, by source and then, for FUSE types, by serving process.
// /proc is scanned at most once, and only when such a FUSE mount turns up.
bool holdsFileOn(const std::vector<BlockDevice>& devices, const fs::path& file,
                 const fs::path& proc) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    if (deviceNumbered(devices, st.st_dev) != nullptr) return true;
    std::vector<DeviceHolder> holders;
    bool holdersRead = false;
    for (const MountEntry& mount : readMountTable(proc / "self" / "mountinfo")) {
        if (makedev(mount.major, mount.minor) != st.st_dev) continue;
        if (mountSource(devices, mount) != nullptr) return true;
        // "fuse", "fuseblk" and "fuse.sshfs" all pass this prefix test.
        if (!mount.type.starts_with("fuse")) continue;
        if (!holdersRead) holders = processesHolding(devices, proc);
        holdersRead = true;
        if (servedByHolder(holders, mount)) return true;
    }
    return false;
}

std::optional<fs::path> mountFolderOf(const BlockDevice& device, const fs::path& proc) {
    // A one-element list lets the shared helpers take a single device.
    const std::vector<BlockDevice> devices{device};
    const std::vector<MountEntry> table = readMountTable(proc / "self" / "mountinfo");
    // Only mounts of the file system's root count, so bind mounts of a subdirectory are passed
    // over. The whole table is searched for a kernel mount before any FUSE mount is considered.
    for (const MountEntry& mount : table) {
        if (mount.root == "/" && mountSource(devices, mount) != nullptr) return mount.mountPoint;
    }
    std::vector<DeviceHolder> holders;
    bool holdersRead = false;
    for (const MountEntry& mount : table) {
        if (mount.root != "/" || !mount.type.starts_with("fuse")) continue;
        // Processes are read only once, when the first root-level FUSE mount is reached.
        if (!holdersRead) holders = processesHolding(devices, proc);
        holdersRead = true;
        if (servedByHolder(holders, mount)) return mount.mountPoint;
    }
    return std::nullopt;
}

}  // namespace sectorama
