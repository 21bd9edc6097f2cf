// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_loops.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "platform/common/unique_fd.h"

namespace filedisk {

namespace fs = std::filesystem;

namespace {

// Empty when the file is missing or cannot be read.
std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether the loop device's backing file is the file `st` describes; nullopt when the device
// cannot be asked.
std::optional<bool> backedBy(const std::string& node, const struct stat& st, bool& readOnly) {
    // readOnly is changed only when the ioctl answers; otherwise the value read from sysfs stays.
    const sectorama::UniqueFd fd(::open(node.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    loop_info64 info{};
    // Opening the device node usually needs root; without it the answer is nullopt.
    if (!fd.valid() || ::ioctl(fd.get(), LOOP_GET_STATUS64, &info) != 0) return std::nullopt;
    readOnly = (info.lo_flags & LO_FLAGS_READ_ONLY) != 0;
    // The kernel encodes lo_device as stat() encodes st_dev.
    return info.lo_device == static_cast<uint64_t>(st.st_dev) &&
           info.lo_inode == static_cast<uint64_t>(st.st_ino);
}

}  // namespace

std::vector<LoopHolding> loopsHolding(const fs::path& image, const struct stat& st,
                                      const fs::path& sysBlock) {
    std::vector<LoopHolding> holding;
    std::error_code ec;
    // If /sys/block cannot be read, the list comes back empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(sysBlock, ec)) {
        const std::string name = entry.path().filename().string();
        // Only loop devices are looked at; every other block device is skipped.
        if (!name.starts_with("loop")) continue;
        const std::string backing = firstLine(entry.path() / "loop" / "backing_file");
        if (backing.empty()) continue;  // not attached
        // "ro" holding "1" marks the device read-only, and the ioctl overrides this when it
        // answers.
        LoopHolding loop{"/dev/" + name, firstLine(entry.path() / "ro") == "1"};
        const std::optional<bool> same = backedBy(loop.loopDevice, st, loop.readOnly);
        // The ioctl's device-and-inode answer wins, so a hard link matches. When the device cannot
        // be asked, the exact text of the name decides, and another name for the same file does
        // not match.
        if (same.value_or(backing == image.string())) holding.push_back(loop);
    }
    return holding;
}

}  // namespace filedisk
