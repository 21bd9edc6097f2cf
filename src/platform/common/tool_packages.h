// SPDX-License-Identifier: GPL-3.0-or-later
// What to say when an outside tool cannot be started: its name and, for the tools this program
// relies on, the Debian package that has it, so that a stock install can be mended at once.
#pragma once

#include <string>

namespace sectorama {

// "mmd could not be started: install the Debian package mtools"; without the package when the
// tool is not one of ours. A path in `program` is named by its last part.
std::string toolNotStartedText(const std::string& program);

}  // namespace sectorama
