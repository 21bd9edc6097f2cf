// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/numeric_format.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdlib>
#include <string_view>

namespace sectorama {

namespace {

// POSIX precedence: LC_ALL over LC_NUMERIC over LANG, an empty variable counting as unset; with
// none set the C locale applies.
std::string effectiveNumericLocaleName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

bool isPlainCLocale(std::string_view name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

}  // namespace

// A plain C locale, or a name newlocale cannot load, keeps the default NumericFormat. The group
// size is the first GROUPING byte, taken only when it is positive and not CHAR_MAX; otherwise it
// is 0.
NumericFormat userNumericFormat() {
    NumericFormat english;
    const std::string name = effectiveNumericLocaleName();
    if (isPlainCLocale(name)) return english;
    locale_t loc = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return english;
    NumericFormat format;
    format.decimalPoint = nl_langinfo_l(RADIXCHAR, loc);
    format.thousandsSeparator = nl_langinfo_l(THOUSEP, loc);
    const char* grouping = nl_langinfo_l(GROUPING, loc);
    format.groupSize =
        (grouping != nullptr && grouping[0] > 0 && grouping[0] != CHAR_MAX) ? grouping[0] : 0;
    freelocale(loc);
    if (format.decimalPoint.empty()) format.decimalPoint = ".";
    // An empty separator turns grouping off, so digits are never grouped with nothing between
    // them.
    if (format.thousandsSeparator.empty()) format.groupSize = 0;
    return format;
}

}  // namespace sectorama
