// SPDX-License-Identifier: GPL-3.0-or-later
// The file system that holds a host path, named as volumes are named ("NTFS", "FAT32", "EXT4",
// "TMPFS", ...), from the mount table, or from statfs() where the table has no entry for it (a
// chroot, a container, a private mount namespace). A path that does not exist yet is judged by its
// nearest existing folder. Both backends use it for paths outside their lettered volumes: a virtual
// machine's files are the host's, so the host answers for them too.
#pragma once

#include <string>

namespace sectorama {

struct HostSystemPaths {
    std::string proc = "/proc";
    std::string sysBlock = "/sys/block";
    std::string dev = "/dev";
};

// Empty when unknown.
std::string hostPathFsName(const std::string& path, const HostSystemPaths& where = {});

}  // namespace sectorama
