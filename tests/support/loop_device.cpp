// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/loop_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "platform/linux/block_devices.h"
#include "support/run_tool.h"

namespace sectorama::test {

namespace fs = std::filesystem;

namespace {

// Strips the trailing newline and spaces that losetup --show prints after the node name.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Nested locks in one process (a fixture's disk and a test's second disk) must not wait for
// each other: the file lock is taken once per process and counted.
int& lockDepth() {
    // Shared by every LoopDeviceLock in the process: only the outermost object takes and releases
    // the file lock.
    static int depth = 0;
    return depth;
}
int& lockFd() {
    static int fd = -1;
    return fd;
}

}  // namespace

// Checked in order: root, then /dev/loop-control, then each tool as listed. The first gap found is
// returned.
std::string missingLoopSupport(std::initializer_list<const char*> tools) {
    if (!isRoot()) return "needs root to attach loop devices";
    if (!fs::exists("/dev/loop-control"))
        return "no loop device support here (/dev/loop-control is missing)";
    for (const char* tool : tools) {
        if (!haveTool(tool)) return std::string(tool) + " is not installed";
    }
    return {};
}

// The ofstream creates or empties the file; resize_file then extends it without writing data, so
// the file stays sparse.
fs::path sparseImage(const fs::path& file, uint64_t bytes) {
    { std::ofstream create(file, std::ios::binary); }
    fs::resize_file(file, bytes);
    return file;
}

LoopDeviceLock::LoopDeviceLock() {
    // Post-increment: only the object that moves depth from 0 to 1 opens and locks the file.
    if (lockDepth()++ > 0) return;
    // Falls back to /tmp when /run/lock is absent. Mode 0666 is requested so that other users'
    // test processes can open the same file.
    const char* dir = fs::is_directory("/run/lock") ? "/run/lock" : "/tmp";
    lockFd() = ::open((std::string(dir) + "/sectorama-loop-tests.lock").c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd() >= 0) {
        // flock is retried only when interrupted. If open or flock fails, the object carries on
        // without the lock.
        while (::flock(lockFd(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

LoopDeviceLock::~LoopDeviceLock() {
    // Pre-decrement: only the last object alive closes the descriptor.
    if (--lockDepth() > 0) return;
    if (lockFd() >= 0) ::close(lockFd());  // closing releases the lock
    lockFd() = -1;
}

// lock_ is a member, so it is constructed and locked before this body runs losetup. --find picks a
// free loop device and --show prints its node; on failure node_ stays empty.
LoopDevice::LoopDevice(const fs::path& image, uint32_t sectorSize) {
    const ToolResult attached = runTool({"losetup", "--find", "--show", "--sector-size",
                                         std::to_string(sectorSize), image.string()});
    if (attached.exitCode == 0)
        node_ = trimmed(attached.output);
    else
        problem_ = attached.output;
}

LoopDevice::~LoopDevice() {
    if (node_.empty()) return;
    // Partitions that partx added are removed before the device is detached.
    if (partitioned_) runTool({"partx", "-d", node_});
    runTool({"losetup", "-d", node_});
}

bool LoopDevice::addPartitions() {
    partitioned_ = true;
    // Old partition entries are dropped first; only the exit code of the add decides the result.
    runTool({"partx", "-d", node_});
    return runTool({"partx", "-a", node_}).exitCode == 0;
}

// The number is the disk's position in the list physicalDisks returns, found by comparing node
// paths.
int LoopDevice::diskNumber() const {
    const std::vector<BlockDevice> disks = physicalDisks("/sys/block", "/dev");
    for (std::size_t i = 0; i < disks.size(); ++i) {
        if (disks[i].node == node_) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace sectorama::test
