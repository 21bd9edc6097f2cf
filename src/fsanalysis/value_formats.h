// SPDX-License-Identifier: GPL-3.0-or-later
// How the details rows and the image-option captions write the values of a boot sector.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sectorama {

// Sectors of 512 bytes per GiB, the divisor of the option captions.
inline constexpr double kSectorsPerGiB = 2097152.0;

// Upper-case hexadecimal without leading zeros; left-padded with "0" to `width` digits when
// width > 0. 32-bit values are unsigned, so a set top bit gives 8 digits.
std::string hexText(int16_t width, uint32_t value);

// text(n): each byte one character of the Windows-1252 code page (the ANSI code page of the
// systems the program's texts come from), returned as UTF-8. No byte is dropped, NULs included.
std::string bytesText(std::span<const uint8_t> bytes);

// Appends a code point (any plane) as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// The unsigned value of a 16-bit field.
int32_t unsignedWord(int16_t field);
uint8_t loByte(uint16_t field);
uint8_t hiByte(uint16_t field);

// A sector count in GiB with the pattern "##.## Gb": no leading zero, at most two decimals
// (halves rounded away from zero), trailing zeros dropped, the decimal separator always written.
std::string gigaText(double sectors, std::string_view decimalPoint);

}  // namespace sectorama
