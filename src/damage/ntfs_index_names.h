// SPDX-License-Identifier: GPL-3.0-or-later
// Names for records that could not be read, from the INDX blocks of every folder's index: read
// only when some such record is still unnamed after the pass over the MFT.
#pragma once

#include "damage/ntfs_context.h"
#include "damage/ntfs_scan.h"

namespace sectorama {

void nameFromIndexBlocks(const NtfsContext& context, NtfsScan& scan);

}  // namespace sectorama
