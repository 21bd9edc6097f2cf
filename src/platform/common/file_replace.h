// SPDX-License-Identifier: GPL-3.0-or-later
// Puts one host file in another's place in a single step.
#pragma once

#include <string>

#include "platform/types.h"

namespace sectorama {

// rename(2) of `from` over `to`: whoever opens `to` sees either the old file or the new one,
// never a mixture. A `to` that exists as anything but a regular file or a symbolic link (a
// device node, a folder) is refused with EEXIST and left alone.
OsError replaceHostFile(const std::string& from, const std::string& to);

}  // namespace sectorama
