// SPDX-License-Identifier: GPL-3.0-or-later
// The command that mounts an attached image: the kernel's driver when it has one, else the FUSE
// one (common on small kernels without vfat or ntfs3). Whatever the driver, nothing on the image
// runs or counts as a device or a set-user-ID program, and its files belong to the caller alone,
// since an image is a stranger's disk that root has mounted.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "caller.h"
#include "image_probe.h"

namespace filedisk {

struct MountCommand {
    std::string driver;  // "vfat", "ntfs3", "fusefat", "ntfs-3g"
    std::vector<std::string> argv;
};

// Mounts `device` on `dir`; the files are `owner`'s, readable by no one else.
MountCommand mountCommand(FsFamily family, bool readOnly, const Caller& owner,
                          const std::string& device, const std::filesystem::path& dir);

}  // namespace filedisk
