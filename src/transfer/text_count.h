// SPDX-License-Identifier: GPL-3.0-or-later
// Whole numbers read back from the panels' text fields.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/numeric_format.h"

namespace sectorama {

// The number in a text field, rounded to a whole number with halves to the even neighbour.
// Locale-aware: the user's decimal point, thousands separators ignored, blanks around it allowed.
// Empty text, and text that is no number, count as 0; values beyond 64 bits are clamped.
int64_t countFromText(std::string_view text, const NumericFormat& format = userNumericFormat());

// numerator / denominator rounded to a whole number, halves to the even neighbour; numerator >= 0,
// denominator > 0.
int64_t roundedQuotient(int64_t numerator, int64_t denominator);

}  // namespace sectorama
