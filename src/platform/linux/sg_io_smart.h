// SPDX-License-Identifier: GPL-3.0-or-later
// S.M.A.R.T. on Linux: the commands go to the disk as ATA PASS-THROUGH(16) through SG_IO, which
// libata and most USB bridges translate. Disks without that path (NVMe, virtio, loop) refuse the
// ioctl and so give no data, as a drive that refuses the commands.
#pragma once

#include <functional>

#include "platform/common/unique_fd.h"
#include "platform/linux/block_devices.h"
#include "platform/smart_transport.h"

namespace sectorama {

// ioctl(fd, request, argument): 0, or -errno. Tests put a scripted device here.
using IoctlCall = std::function<int(int fd, unsigned long request, void* argument)>;

// The real ioctl.
IoctlCall systemIoctl();

// A channel over an open descriptor of a whole disk; it owns the descriptor.
std::unique_ptr<SmartTransport> makeSgIoSmartTransport(UniqueFd fd, IoctlCall ioctl);

// Opens the disk read-only and without waiting (O_NONBLOCK): S.M.A.R.T. needs no write access,
// and a sleeping disk is not spun up by the open itself.
SmartOpenResult openSgIoSmart(const BlockDevice& disk, IoctlCall ioctl);

}  // namespace sectorama
