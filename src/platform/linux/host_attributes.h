// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only, hidden and system bits of a host file, kept where its file system's driver
// keeps them: ntfs-3g's system.ntfs_attrib_be attribute, the vfat driver's attribute ioctls, or,
// for read-only only, the file's mode.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/read_only_mode.h"
#include "platform/types.h"

namespace sectorama {

FileAttributesResult hostFileAttributes(const std::string& path);

// Sets the three bits as `attributes` says and keeps the file's other bits; ENOTSUP when hidden
// or system was asked for and the file system cannot keep it (read-only is set all the same).
OsError setHostFileAttributes(const std::string& path, uint32_t attributes);

}  // namespace sectorama
