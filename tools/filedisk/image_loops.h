// SPDX-License-Identifier: GPL-3.0-or-later
// The loop devices that hold an image file now, whoever attached them. Found as `losetup -j`
// finds them, by the file's device and inode, so that the same file under another name (a hard
// link) counts too.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace filedisk {

struct LoopHolding {
    std::string loopDevice;  // "/dev/loop3"
    bool readOnly = false;
};

// Every attached loop device of `sysBlock` (/sys/block) whose backing file is the file `st`
// describes; devices that cannot be asked (no root) are matched by their backing file's name,
// `image`, instead.
std::vector<LoopHolding> loopsHolding(const std::filesystem::path& image, const struct stat& st,
                                      const std::filesystem::path& sysBlock = "/sys/block");

}  // namespace filedisk
