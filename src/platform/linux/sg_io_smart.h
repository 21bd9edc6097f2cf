// SPDX-License-Identifier: GPL-3.0-or-later
// S.M.A.R.T. on Linux: the commands go to the disk as ATA PASS-THROUGH(16) through SG_IO, which
// libata and most USB bridges translate; a USB bridge that refuses that form gets the 12-byte one.
// Disks without that path (NVMe, virtio, loop) refuse the ioctl and so give no data, as a drive
// that refuses the commands.
#pragma once

#include <functional>
#include <vector>

#include "platform/common/unique_fd.h"
#include "platform/linux/ata_pass_through.h"
#include "platform/linux/block_devices.h"
#include "platform/smart_transport.h"

namespace sectorama {

// ioctl(fd, request, argument): what the ioctl returned, or -errno. Tests put a scripted device
// here.
using IoctlCall = std::function<int(int fd, unsigned long request, void* argument)>;

// The real ioctl.
IoctlCall systemIoctl();

// How the commands reach the drive: the pass-through forms to try, in order, and whether a USB
// bridge stands between. The first form the disk takes is kept for the channel's later commands;
// a form is given up when the device refuses it (ILLEGAL REQUEST, or a transport error before any
// command came through).
struct SatRoute {
    std::vector<PassThroughForm> forms{PassThroughForm::Ata16};
    bool usbBridge = false;
};

// A channel over an open descriptor of a whole disk; it owns the descriptor.
std::unique_ptr<SmartTransport> makeSgIoSmartTransport(UniqueFd fd, IoctlCall ioctl,
                                                       SatRoute route = {});

// Opens the disk read-only and without waiting (O_NONBLOCK): S.M.A.R.T. needs no write access,
// and a sleeping disk is not spun up by the open itself. A disk on USB gets its bridge's forms.
SmartOpenResult openSgIoSmart(const BlockDevice& disk, IoctlCall ioctl);

}  // namespace sectorama
