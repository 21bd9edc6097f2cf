// SPDX-License-Identifier: GPL-3.0-or-later
// BLKRRPART: the kernel drops a disk's partitions and reads its table again, refused while any
// partition is in use.
#pragma once

#include <functional>
#include <string>

#include "platform/linux/block_identity.h"

namespace sectorama {

// Asks the kernel to re-read the table of the disk `disk` names, if it is still that disk.
// `errorText` words an errno value for TableReread::reason.
TableReread rereadPartitionTable(const DeviceIdentity& disk, const SysPaths& where,
                                 const std::function<std::string(int)>& errorText);

}  // namespace sectorama
