// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/ascii_case.h"

#include <algorithm>

namespace sectorama {

char asciiLower(char c) {
    // Only 'A' to 'Z' change; every other byte, including those above 127, is returned as is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Different lengths are unequal at once, before any character is compared.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    // Compared as unsigned bytes, so bytes above 127 sort after ASCII. Example: "a" orders before
    // "B", because 'a' is below 'b'.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(asciiLower(x)) <
               static_cast<unsigned char>(asciiLower(y));
    });
}

}  // namespace sectorama
