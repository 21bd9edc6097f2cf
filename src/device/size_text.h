// SPDX-License-Identifier: GPL-3.0-or-later
// Number and size texts for the panels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/numeric_format.h"

namespace sectorama {

// Two decimals with digit grouping in the user's numeric conventions: 1,024.00.
std::string formatNum(double value, const NumericFormat& format = userNumericFormat());

// A byte count in Kb/Mb/Gb/Tb (powers of 1024, lower-case b): 80,023,749,120 -> "74.53 Gb".
std::string sizeText(int64_t sizeInBytes, const NumericFormat& format = userNumericFormat());

}  // namespace sectorama
