// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/host_path_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "platform/linux/block_devices.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/fs_names.h"
#include "platform/linux/mount_table.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace fs = std::filesystem;

namespace {

// The file-system name of device devMajor:devMinor, read from its boot sector.
std::string sourceFsName(unsigned devMajor, unsigned devMinor, const HostSystemPaths& where) {
    const std::optional<BlockDevice> source =
        blockDeviceByNumber(where.sysBlock, where.dev, devMajor, devMinor);
    if (!source) return {};
    UniqueFd fd(::open(source->node.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return {};
    if (std::string name = detectFsName(volumeReaderOver(fd.get())); !name.empty()) return name;
    const std::optional<FsIdentity> probed = probeFileSystem(source->node.string());
    return probed ? probed->name : std::string();
}

// statfs()'s magic numbers with the type mountinfo would give the mount.
struct MagicType {
    unsigned long magic;
    const char* type;
};
constexpr MagicType kMagicTypes[] = {
    {0x7366746e, "ntfs3"}, {0x5346544e, "ntfs"},     {0x4d44, "vfat"},
    {0x2011BAB0, "exfat"}, {0xEF53, "ext4"},         {0x9123683E, "btrfs"},
    {0x58465342, "xfs"},   {0xF2F52010, "f2fs"},     {0x01021994, "tmpfs"},
    {0x858458f6, "ramfs"}, {0x794c7630, "overlay"},  {0x6969, "nfs"},
    {0xFF534D42, "cifs"},  {0xFE534D42, "smb3"},     {0x01021997, "9p"},
    {0x9660, "iso9660"},   {0x15013346, "udf"},      {0x73717368, "squashfs"},
    {0x2FC12FC1, "zfs"},   {0x482b, "hfsplus"},      {0x786f4256, "vboxsf"},
    {0x3153464a, "jfs"},   {0x52654973, "reiserfs"}, {0x9fa0, "proc"},
    {0x62656572, "sysfs"}, {0x1373, "devtmpfs"},
};
constexpr unsigned long kFuseMagic = 0x65735546;

// Where the mount table has no entry for a path (a chroot, a container, a private mount
// namespace): the kernel's own word on its file system, with the device behind it for the types
// whose magic says too little.
std::string statfsFsName(const fs::path& path, const HostSystemPaths& where) {
    struct statfs fsInfo {};
    struct stat info {};
    if (::statfs(path.c_str(), &fsInfo) != 0 || ::stat(path.c_str(), &info) != 0) return {};
    const unsigned devMajor = major(info.st_dev);
    const unsigned devMinor = minor(info.st_dev);
    const auto magic = static_cast<unsigned long>(fsInfo.f_type) & 0xFFFFFFFFul;
    std::string type;
    if (magic == kFuseMagic) {
        // A device-less FUSE file system has an anonymous device number (major 0).
        type = devMajor != 0 ? "fuseblk" : "fuse";
    } else {
        for (const MagicType& known : kMagicTypes)
            if (known.magic == magic) type = known.type;
    }
    if (type.empty()) return {};
    return mountFsName(type, [&] { return sourceFsName(devMajor, devMinor, where); });
}

}  // namespace

std::string hostPathFsName(const std::string& path, const HostSystemPaths& where) {
    const std::optional<fs::path> existing = nearestExisting(path);
    if (!existing) return {};
    const std::optional<MountEntry> mount =
        mountHolding(readMountTable(fs::path(where.proc) / "self" / "mountinfo"), *existing);
    if (!mount) return statfsFsName(*existing, where);
    return mountFsName(mount->type,
                       [&] { return sourceFsName(mount->major, mount->minor, where); });
}

}  // namespace sectorama
