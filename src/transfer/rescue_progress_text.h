// SPDX-License-Identifier: GPL-3.0-or-later
// How a rescue's progress reads in a window's status line and on a terminal's progress line.
#pragma once

#include <cstdint>
#include <string>

#include "views/rescue_progress.h"

namespace sectorama {

// "Trimming: 35%, bad areas 96 KiB, last good read 3 s ago"; the first sweep shows no percentage
// (the run's bar is its own).
std::string rescueProgressText(const RescueProgress& progress);

// 512 B, 96 KiB, 1.5 MiB, 2.0 GiB.
std::string byteSizeText(uint64_t bytes);

}  // namespace sectorama
