// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system names Windows would report (GetVolumeInformation), for devices and for mounts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sectorama {

struct FsIdentity {
    std::string name;   // "NTFS", "FAT32", "FAT" (FAT12/16), others upper-cased: "EXT4"
    std::string label;  // empty when the volume has none
};

// Probes a device or image with libblkid; where libblkid gives up on a FAT or NTFS volume (it
// reads beyond the boot sector, and an unreadable sector there fails its probe), its boot sector
// alone tells which. nullopt when it holds no file system (swap, RAID and crypto members do not
// count) or cannot be read.
std::optional<FsIdentity> probeFileSystem(const std::string& path);

// The name for a mount's type field of mountinfo ("vfat", "ntfs3", "fuseblk", "fuse.sshfs", ...).
// vfat and a fuseblk without subtype say too little: sourceFsName is asked for the name of the
// mounted device then ("" when it cannot tell).
std::string mountFsName(std::string_view mountType,
                        const std::function<std::string()>& sourceFsName);

}  // namespace sectorama
