// SPDX-License-Identifier: GPL-3.0-or-later
// The user's numeric conventions (LC_NUMERIC), as Windows' regional settings give them.
#pragma once

#include <string>

namespace sectorama {

struct NumericFormat {
    std::string decimalPoint = ".";
    std::string thousandsSeparator = ",";
    int groupSize = 3;  // digits per group; 0 = no grouping
};

// The format of the user's LC_NUMERIC locale (LC_ALL, LC_NUMERIC, LANG in that order). The C and
// POSIX locales, and a locale that is not installed, count as English: "." and "," by threes.
NumericFormat userNumericFormat();

}  // namespace sectorama
