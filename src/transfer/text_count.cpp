// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/text_count.h"

#include <limits>

namespace sectorama {

namespace {

// The value that overflowing digits clamp to. It is also the ceiling past which rounding up is
// skipped.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Only spaces and tabs are stripped. A newline or other blank left inside the text makes it no
// number, so it counts as 0.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Which way the dropped fraction rounds: below a half, exactly a half, above.
enum class Fraction { Below, Half, Above };

// Only the first dropped digit decides, except after a 5, where any later nonzero digit tips it.
// "5" and "500" are Half, "501" and "6" are Above, "" and "4999" are Below.
Fraction fractionOf(std::string_view digits) {
    if (digits.empty() || digits[0] < '5') return Fraction::Below;
    if (digits[0] > '5') return Fraction::Above;
    for (char c : digits.substr(1)) {
        if (c != '0') return Fraction::Above;
    }
    return Fraction::Half;
}

bool allDigits(std::string_view s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

int64_t countFromText(std::string_view text, const NumericFormat& format) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string_view whole = text;
    std::string_view fraction;
    if (const auto point = text.find(format.decimalPoint);
        !format.decimalPoint.empty() && point != text.npos) {
        whole = text.substr(0, point);
        fraction = text.substr(point + format.decimalPoint.size());
    }
    // A lone sign or a lone point gives 0, as does any non-digit after the point. "12." still
    // reads as 12.
    if ((whole.empty() && fraction.empty()) || !allDigits(fraction)) return 0;
    int64_t value = 0;
    while (!whole.empty()) {
        // Separators are skipped wherever they stand in the whole part, so "1,2,3" reads as 123
        // with "," as separator.
        if (!format.thousandsSeparator.empty() && whole.starts_with(format.thousandsSeparator)) {
            whole.remove_prefix(format.thousandsSeparator.size());
            continue;
        }
        const char c = whole.front();
        if (c < '0' || c > '9') return 0;
        // Once the next digit would pass kMax, the value sticks at kMax, and each later digit
        // keeps it there.
        value = value > (kMax - (c - '0')) / 10 ? kMax : value * 10 + (c - '0');
        whole.remove_prefix(1);
    }
    const Fraction rest = fractionOf(fraction);
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, 2.51 gives 3. The sign is applied
    // afterwards, so -2.5 gives -2.
    if (value < kMax && (rest == Fraction::Above || (rest == Fraction::Half && value % 2 == 1)))
        ++value;
    return negative ? -value : value;
}

// Worked cases: 7/2 has quotient 3 and twice rest 2, equal to the denominator with an odd
// quotient, so it gives 4. 5/2 stays 2, and 8/3 (twice rest 4 > 3) gives 3.
int64_t roundedQuotient(int64_t numerator, int64_t denominator) {
    const int64_t quotient = numerator / denominator;
    const int64_t twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 == 1))
        return quotient + 1;
    return quotient;
}

}  // namespace sectorama
