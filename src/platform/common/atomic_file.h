// SPDX-License-Identifier: GPL-3.0-or-later
// A small file of the program's own (settings, a virtual machine's state) replaced whole: the new
// content goes to a temporary file beside it, which is renamed over it, so that a reader finds the
// old content or the new, never a part, and a failure leaves the old file as it was.
#pragma once

#include <filesystem>
#include <string_view>

namespace sectorama {

// Creates the folder when missing. The temporary file is FILE.tmp, made afresh (O_EXCL, never
// through a link planted in its place) and synced before the rename. False when anything failed;
// no temporary file is left then.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view contents);

}  // namespace sectorama
