// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/value_formats.h"

#include <array>
#include <cmath>

namespace sectorama {

namespace {

// Windows-1252 0x80-0x9F; its five unassigned bytes map to the C1 controls, as Windows does.
constexpr std::array<char32_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Digits are built by prepending the least significant one. The do-while loop makes 0 give "0"
// instead of an empty string.
std::string unsignedDecimal(unsigned __int128 value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

}  // namespace

// The number of UTF-8 bytes follows from the code-point range. For example, U+00E9 gives
// 0xC0|(0xE9>>6)=0xC3, then 0x80|(0xE9&0x3F)=0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Nibbles are prepended from the lowest one up, then padded. For example, width 4 and 0x1F give
// "1F", which is padded to "001F". A width of zero or less leaves the digits as they are, and
// value 0 gives "0".
std::string hexText(int16_t width, uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    }
    return text;
}

std::string bytesText(std::span<const uint8_t> bytes) {
    std::string text;
    for (uint8_t b : bytes)
        appendUtf8(text, (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char32_t{b});
    return text;
}

int32_t unsignedWord(int16_t field) {
    // The field is reinterpreted as 16-bit unsigned before widening, so -1 gives 65535.
    return static_cast<uint16_t>(field);
}
uint8_t loByte(uint16_t field) {
    return static_cast<uint8_t>(field & 0xFF);
}
uint8_t hiByte(uint16_t field) {
    return static_cast<uint8_t>(field >> 8);
}

std::string gigaText(double sectors, std::string_view decimalPoint) {
    // Rounded to whole hundredths of a GiB. For example, 3145728 sectors / 2097152 = 1.5, which
    // gives 150 hundredths.
    const double hundredths = std::round(std::fabs(sectors / kSectorsPerGiB) * 100.0);
    // The sign is written only when something non-zero remains after rounding, so a tiny negative
    // count never shows "-".
    std::string text = (sectors < 0 && hundredths != 0) ? "-" : "";
    const auto whole = static_cast<unsigned __int128>(hundredths / 100.0);
    const auto fraction = static_cast<int>(std::fmod(hundredths, 100.0));
    // A zero whole part is left out, so 0.25 GiB reads ".25 Gb", and 0 sectors reads ". Gb".
    if (whole != 0) text += unsignedDecimal(whole);
    text += decimalPoint;
    if (fraction != 0) {
        text += static_cast<char>('0' + fraction / 10);
        // The second decimal is written only when it is non-zero. For example, 150 hundredths give
        // "1.5", while 105 give "1.05" because the first decimal is always kept.
        if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
    return text + " Gb";
}

}  // namespace sectorama
