// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/device_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/common/host_file.h"
#include "platform/linux/linux_device_handle.h"

namespace sectorama {

namespace {

// Pairs a null handle with the given errno value and no message text.
OpenResult failed(int code) {
    return {nullptr, OsError{code}};
}

}  // namespace

OpenResult openBlockDevice(const BlockDevice& device, const OpenRequest& request) {
    // A device node always exists already, so a request that insists on creating a new file is
    // refused with EEXIST before anything is opened.
    if (request.creation == kCreateNew) return failed(EEXIST);
    LinuxDeviceHandle::Setup setup;
    setup.node = device.node.string();
    setup.sizeBytes = device.sizeBytes;
    setup.bytesPerSector = device.bytesPerSector;
    setup.removable = device.removable;
    // Only generic read or write needs the data; any other access gets a Query handle with no
    // descriptor, answering from the sysfs values copied above.
    if ((request.desiredAccess & (kGenericRead | kGenericWrite)) == 0) {
        setup.kind = LinuxDeviceHandle::Kind::Query;
    } else {
        setup.fd.reset(::open(setup.node.c_str(),
                              openAccessFlags(request.desiredAccess) | O_CLOEXEC | O_NOCTTY));
        if (!setup.fd.valid()) return failed(errno);
        // The node is found by name: what was opened must be the device sysfs described.
        struct stat st {};
        // The opened node's rdev must equal the major:minor sysfs gave. A node replaced between
        // the scan and the open fails with ENODEV and a message naming both.
        if (::fstat(setup.fd.get(), &st) != 0 || !S_ISBLK(st.st_mode) ||
            st.st_rdev != makedev(device.major, device.minor))
            return {nullptr, OsError{ENODEV},
                    setup.node + " is not the device " + std::to_string(device.major) + ":" +
                        std::to_string(device.minor) + " it was taken for"};
    }
    return {std::make_unique<LinuxDeviceHandle>(std::move(setup)), {}};
}

OpenResult openHostPath(const std::filesystem::path& path, const OpenRequest& request,
                        const std::filesystem::path& sysBlock, const std::filesystem::path& dev) {
    struct stat st {};
    // stat follows symlinks, so a link to a block node is opened as a device too.
    if (::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
        std::optional<BlockDevice> device =
            blockDeviceByNumber(sysBlock, dev, major(st.st_rdev), minor(st.st_rdev));
        // A block node that sysfs does not list is ENODEV, never retried as a host file.
        if (!device) return failed(ENODEV);
        // The device is opened through the caller's path, not the node name sysfs suggested.
        device->node = path;
        return openBlockDevice(*device, request);
    }
    return openHostFile(path.string(), request);
}

}  // namespace sectorama
