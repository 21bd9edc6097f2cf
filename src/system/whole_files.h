// SPDX-License-Identifier: GPL-3.0-or-later
// Small files read, written and copied whole through the platform, for the boot configuration
// and its companions. A file is never written in place: the new content goes to a temporary file
// beside it ("~" before its name), which then takes the file's place in one step, so a failure
// leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sectorama {

struct WholeFile {
    std::string bytes;
    OsError error;  // EFBIG when the file is larger than the limit
    bool ok() const { return error.code == 0; }
};

// The whole file, if it has at most limitBytes bytes.
WholeFile readWholeFile(Platform& platform, std::string_view path, uint64_t limitBytes);

// Puts a file holding exactly `bytes` in the place of `path` (created when missing). The new
// file has no attributes set.
OsError writeWholeFile(Platform& platform, std::string_view path, std::string_view bytes);

// Puts a byte copy of `from`, of any size, in the place of `to`.
OsError copyWholeFile(Platform& platform, std::string_view from, std::string_view to);

// The temporary file beside `path`: "c:\boot.ini" -> "c:\~boot.ini".
std::string temporaryBeside(std::string_view path);

}  // namespace sectorama
