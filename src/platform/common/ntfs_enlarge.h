// SPDX-License-Identifier: GPL-3.0-or-later
// Completes an NTFS enlargement with ntfs-3g's ntfsresize: the file system grows to the new size
// with its $Bitmap, so that no restart (and no chkdsk) is needed to finish it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace sectorama {

// Grows the NTFS on `target` (a block device node, or a file that holds exactly the volume) so
// that it and its backup boot sector take sizeBytes (ntfsresize --size: the file system gets the
// whole clusters that fit before the last sector). Runs ntfsresize with an argument vector, never
// a shell; its answer to the question whether to go on is given. On failure, `problem` holds
// what ntfsresize said.
NtfsEnlargement growNtfsWithNtfsresize(const std::string& target, uint64_t sizeBytes);

}  // namespace sectorama
