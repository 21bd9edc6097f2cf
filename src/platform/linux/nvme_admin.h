// SPDX-License-Identifier: GPL-3.0-or-later
// NVMe admin commands on Linux: NVME_IOCTL_ADMIN_CMD on the namespace's block device, which the
// driver hands to its controller.
#pragma once

#include "platform/linux/block_devices.h"
#include "platform/linux/sg_io_smart.h"
#include "platform/nvme_transport.h"

namespace sectorama {

// A channel over an open descriptor of an NVMe namespace; it owns the descriptor.
std::unique_ptr<NvmeTransport> makeNvmeAdminTransport(UniqueFd fd, IoctlCall ioctl);

// ENODEV for a disk the nvme driver does not drive ("nvme0n1" does); otherwise opens it
// read-only (the admin commands sent read pages only).
NvmeOpenResult openNvmeAdmin(const BlockDevice& disk, IoctlCall ioctl);

}  // namespace sectorama
