// SPDX-License-Identifier: GPL-3.0-or-later
#include "mount_command.h"

#include <fstream>

namespace filedisk {

namespace {

bool kernelHas(const std::string& fsType) {
    std::ifstream table("/proc/filesystems");
    for (std::string line; std::getline(table, line);) {
        if (line.size() > fsType.size() && line.ends_with("\t" + fsType)) return true;
    }
    return false;
}

// Every driver here takes uid=, gid= and umask= for the owner of files that carry none.
std::string safeOptions(const Caller& owner) {
    return "nosuid,nodev,noexec,uid=" + std::to_string(owner.uid) +
           ",gid=" + std::to_string(owner.gid) + ",umask=077";
}

}  // namespace

MountCommand mountCommand(FsFamily family, bool readOnly, const Caller& owner,
                          const std::string& device, const std::filesystem::path& dir) {
    const std::string kernelType = family == FsFamily::Fat ? "vfat" : "ntfs3";
    const std::string safe = safeOptions(owner);
    if (kernelHas(kernelType)) {
        return {kernelType,
                {"mount", "-t", kernelType, "-o", (readOnly ? "ro," : "rw,") + safe, device,
                 dir.string()}};
    }
    // A FUSE file system mounted by root is root's alone unless others are let in; then the
    // kernel must check the modes that uid=, gid= and umask= give, or everyone could read it.
    const std::string fuse = "allow_other,default_permissions," + safe;
    if (family == FsFamily::Fat)
        return {"fusefat",
                {"fusefat", "-o", (readOnly ? "ro," : "rw+,") + fuse, device, dir.string()}};
    return {"ntfs-3g", {"ntfs-3g", "-o", (readOnly ? "ro," : "rw,") + fuse, device, dir.string()}};
}

}  // namespace filedisk
