// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/partition_table_reread.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/common/unique_fd.h"

namespace sectorama {

TableReread rereadPartitionTable(const DeviceIdentity& disk, const SysPaths& where,
                                 const std::function<std::string(int)>& errorText) {
    // The disk is looked up again and must match the recorded identity, so a node that another
    // disk took over since the write is never asked to re-read its table.
    const std::vector<BlockDevice> devices = identifiedDevices(disk, where);
    if (!disk.wholeDisk || devices.empty() ||
        !identityOf(devices.front(), disk.path).sameDevice(disk))
        return {TableReread::Outcome::Failed,
                disk.path + " is no longer the disk that was written"};
    const UniqueFd fd(::open(devices.front().node.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return {TableReread::Outcome::Failed, errorText(errno)};
    // A default-constructed result means the re-read succeeded. EBUSY, which the kernel returns
    // while a partition is in use, is kept apart from other failures so the caller can tell the
    // two cases apart.
    if (::ioctl(fd.get(), BLKRRPART) == 0) return {};
    if (errno == EBUSY) return {TableReread::Outcome::Busy};
    return {TableReread::Outcome::Failed, errorText(errno)};
}

}  // namespace sectorama
