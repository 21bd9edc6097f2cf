// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page sectorama-cli(1) in roff, made from the same tables as --help.
#pragma once

#include <iosfwd>

namespace sectorama::cli {

void writeManPage(std::ostream& out);

}  // namespace sectorama::cli
