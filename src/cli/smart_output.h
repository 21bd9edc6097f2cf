// SPDX-License-Identifier: GPL-3.0-or-later
// How the smart command shows a disk's S.M.A.R.T. status.
#pragma once

#include <iosfwd>
#include <string>

#include "diagnostics/smart_status.h"

namespace sectorama::cli {

void printSmartStatus(std::ostream& out, const SmartStatus& status);
void printSmartStatusJson(std::ostream& out, const SmartStatus& status);

}  // namespace sectorama::cli
