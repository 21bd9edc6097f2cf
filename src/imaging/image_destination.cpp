// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/image_destination.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/common/ascii_case.h"

namespace sectorama {

namespace {

// Names as the backends report them (upper case). A list of what is known good rather than of
// what is bad: a file system nobody thought of is refused, not trusted with a 10 GiB image.
constexpr std::array<std::string_view, 26> kLargeFileSystems{
    "NTFS",
    "EXFAT",
    "EXT2",
    "EXT3",
    "EXT4",
    "XFS",
    "BTRFS",
    "BCACHEFS",
    "F2FS",
    "ZFS",
    "JFS",
    "NILFS2",
    "REISERFS",
    "UDF",
    "HFSPLUS",
    "APFS",
    "TMPFS",
    "RAMFS",
    "OVERLAY",
    "NFS",
    "NFS4",
    "CIFS",
    "SMB3",
    "9P",
    "VIRTIOFS",
    // ntfs-3g and exfat mounts whose source could not be read show as fuseblk.
    "FUSEBLK",
};

}  // namespace

bool holdsLargeFiles(std::string_view fsName) {
    const std::string name = asciiUpper(fsName);
    return std::find(kLargeFileSystems.begin(), kLargeFileSystems.end(), name) !=
           kLargeFileSystems.end();
}

bool checkImageDestination(Platform& platform, Messages& messages, std::string_view path) {
    if (holdsLargeFiles(platform.pathFsName(path))) return true;
    messages.show(kDestinationRefused, MsgIcon::Information, kDestinationTitle);
    return false;
}

}  // namespace sectorama
