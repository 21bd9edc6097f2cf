// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion of sectorama-cli, made from the command and help tables: the commands'
// words, their options and the global ones; folders after --machine, file names elsewhere.
#pragma once

#include <iosfwd>

namespace sectorama::cli {

void writeBashCompletion(std::ostream& out);

}  // namespace sectorama::cli
