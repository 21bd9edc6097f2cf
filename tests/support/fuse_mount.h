// SPDX-License-Identifier: GPL-3.0-or-later
// A FUSE file system mounted on a loop partition for a test (fusefat or ntfs-3g: this kernel has no
// FAT or NTFS driver), as a user would mount it: the daemon on its own, another process holding
// the device. Unmounted when destroyed, after which it waits until the daemon has let go of the
// device so that the partition can be removed. (FuseFatMount serves image files from a thread.)
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sectorama::test {

enum class FuseKind { Fat, Ntfs };

class FuseMount {
  public:
    // `options` go to the daemon before the device (e.g. {"-o", "ro"}).
    FuseMount(FuseKind kind, const std::string& device, std::filesystem::path dir,
              const std::vector<std::string>& options = {});
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool mounted() const { return mounted_; }
    // Why it could not be mounted.
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::string device_;
    std::filesystem::path dir_;
    bool mounted_ = false;
    std::string problem_;
};

// Why FUSE mounts of this kind cannot be made here; empty when they can.
std::string missingFuseSupport(FuseKind kind);

// True while `dir` is a mount point in this process's mount table.
bool listedInMountTable(const std::filesystem::path& dir);
// Unmounts a daemon's FUSE mount with fusermount; lazily when it is busy, so it never stays.
void unmountFuse(const std::filesystem::path& dir);

}  // namespace sectorama::test
