// SPDX-License-Identifier: GPL-3.0-or-later
// The boot configuration file as one text: read whole, written back whole with the attributes the
// system gives it (read-only, hidden and system).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "system/whole_files.h"

namespace sectorama {

inline constexpr uint32_t kBootFileAttributes =
    kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem;
// A boot configuration is a few hundred bytes; a larger file is not one.
inline constexpr uint64_t kBootFileLimit = 1024 * 1024;

// loadBootText: the file's bytes as they are; EFBIG beyond kBootFileLimit.
WholeFile loadBootText(Platform& platform, std::string_view path);

// saveBootText: `text` followed by CR LF becomes the file, through a temporary file that takes
// its place (the old file stays whole when anything fails), then the file is given
// kBootFileAttributes; a failure of that last step is not one of the save. The attributes the
// file had before are put back when the save fails.
OsError saveBootText(Platform& platform, std::string_view path, std::string_view text);

// Gives the file the read-only (1), hidden (2) and system (4) bits of ToThis; false when that
// could not be done in full.
bool SetAttributes(Platform& platform, std::string_view OfThis, uint32_t ToThis);

}  // namespace sectorama
