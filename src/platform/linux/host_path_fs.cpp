#include "platform/linux/host_path_fs.h"

#include <fcntl.h>

#include <filesystem>

#include "platform/linux/block_devices.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/fs_names.h"
#include "platform/linux/mount_table.h"
#include "platform/volume/volume_usage.h"

namespace sectorama {

namespace fs = std::filesystem;

namespace {

// The file-system name of the device a mount comes from, read from its boot sector.
std::string sourceFsName(const MountEntry& mount, const HostSystemPaths& where) {
    const std::optional<BlockDevice> source =
        blockDeviceByNumber(where.sysBlock, where.dev, mount.major, mount.minor);
    if (!source) return {};
    UniqueFd fd(::open(source->node.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return {};
    if (std::string name = detectFsName(volumeReaderOver(fd.get())); !name.empty()) return name;
    const std::optional<FsIdentity> probed = probeFileSystem(source->node.string());
    return probed ? probed->name : std::string();
}

}  // namespace

std::string hostPathFsName(const std::string& path, const HostSystemPaths& where) {
    const std::optional<fs::path> existing = nearestExisting(path);
    if (!existing) return {};
    const std::optional<MountEntry> mount =
        mountHolding(readMountTable(fs::path(where.proc) / "self" / "mountinfo"), *existing);
    if (!mount) return {};
    return mountFsName(mount->type, [&] { return sourceFsName(*mount, where); });
}

}  // namespace sectorama
