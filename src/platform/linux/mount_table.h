// SPDX-License-Identifier: GPL-3.0-or-later
// Where file systems are mounted, from /proc/self/mountinfo.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sectorama {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;  // the folder of the file system mounted here; "/" unless bind-mounted
    std::filesystem::path mountPoint;
    std::string type;  // "ext4", "fuse.sshfs", ...
    std::string source;
};

// The entries in mount order; empty when the file cannot be read.
std::vector<MountEntry> readMountTable(const std::filesystem::path& mountinfo);

// The mount that holds an absolute, symlink-free path: the deepest mount point above it, the last
// mounted one where several share a point (it hides the others).
std::optional<MountEntry> mountHolding(const std::vector<MountEntry>& table,
                                       const std::filesystem::path& path);

// Where the file system on device major:minor is mounted whole (not a bind mount of a folder).
std::optional<std::filesystem::path> mountPointOf(const std::vector<MountEntry>& table,
                                                  unsigned major, unsigned minor);

// The path itself when it exists, else its nearest existing parent folder, with symlinks
// resolved; a relative path counts from the current folder. nullopt when nothing exists.
std::optional<std::filesystem::path> nearestExisting(const std::filesystem::path& path);

}  // namespace sectorama
