// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/size_text.h"

#include <cmath>
#include <cstdio>

namespace sectorama {

namespace {

// A separator goes before each digit whose count of remaining digits is a multiple of groupSize.
// Example with groupSize 3: "1234567" becomes "1,234,567". A groupSize of 0 or less leaves the
// digits ungrouped.
std::string groupDigits(const std::string& digits, const NumericFormat& format) {
    if (format.groupSize <= 0) return digits;
    std::string out;
    const auto size = static_cast<int>(digits.size());
    for (int i = 0; i < size; ++i) {
        if (i > 0 && (size - i) % format.groupSize == 0) out += format.thousandsSeparator;
        out += digits[static_cast<std::size_t>(i)];
    }
    return out;
}

}  // namespace

std::string formatNum(double value, const NumericFormat& format) {
    char buffer[400];
    // The magnitude is formatted on its own so the sign can be added after grouping. 400 bytes
    // hold any finite double with two decimals.
    std::snprintf(buffer, sizeof buffer, "%.2f", std::fabs(value));
    const std::string text(buffer);
    const auto dot = text.find('.');
    std::string result =
        groupDigits(text.substr(0, dot), format) + format.decimalPoint + text.substr(dot + 1);
    // A negative value that rounds to 0.00, such as -0.004, is shown without a minus sign.
    const bool negative = value < 0 && text != "0.00";
    return negative ? "-" + result : result;
}

std::string sizeText(int64_t sizeInBytes, const NumericFormat& format) {
    struct Unit {
        int64_t below;
        double divisor;
        const char* suffix;
    };
    // The first unit whose limit the size is below is chosen, and bytes under 1024 still show in
    // Kb (512 gives "0.50 Kb"). Example: 80,023,749,120 is below 2^40, so it is divided by 2^30
    // and gives 74.53 Gb. From 2^40 on, Tb is used.
    static constexpr Unit kUnits[] = {
        {int64_t{1} << 20, 1024.0, " Kb"},
        {int64_t{1} << 30, 1048576.0, " Mb"},
        {int64_t{1} << 40, 1073741824.0, " Gb"},
    };
    for (const Unit& unit : kUnits) {
        if (sizeInBytes < unit.below) {
            return formatNum(static_cast<double>(sizeInBytes) / unit.divisor, format) + unit.suffix;
        }
    }
    return formatNum(static_cast<double>(sizeInBytes) / 1099511627776.0, format) + " Tb";
}

}  // namespace sectorama
