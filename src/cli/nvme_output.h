// SPDX-License-Identifier: GPL-3.0-or-later
// How the smart command shows an NVMe drive: its identity, the fields of its health log page in
// NVMe's names, and the verdict.
#pragma once

#include <iosfwd>

#include "diagnostics/smart_status.h"

namespace sectorama::cli {

void printNvmeStatus(std::ostream& out, const SmartStatus& status);
// The 128-bit counters as strings of their exact decimal value, every other field as a number.
void printNvmeStatusJson(std::ostream& out, const SmartStatus& status);

}  // namespace sectorama::cli
