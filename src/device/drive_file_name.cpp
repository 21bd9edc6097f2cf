// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/drive_file_name.h"

namespace sectorama {

namespace {

// Casts to unsigned char so that bytes above 127 are compared as positive values; only ASCII
// digits, ASCII letters, '.', '-' and '_' pass.
bool isNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '.' ||
           c == '-' || c == '_';
}

}  // namespace

std::string driveFileNamePart(std::string_view text) {
    // The explicit length of 2 keeps the zero character in the padding set, because a plain
    // literal would end at it. Example: "  WD 10\0\0" is trimmed to "WD 10" and then becomes
    // "WD_10".
    const std::string_view padding(" \0", 2);
    const std::size_t first = text.find_first_not_of(padding);
    if (first == std::string_view::npos) return {};
    // Once some character is not padding, find_last_not_of finds one too, so the length here is at
    // least 1.
    text = text.substr(first, text.find_last_not_of(padding) - first + 1);
    std::string out;
    for (char c : text) out += isNameCharacter(c) ? c : '_';
    return out;
}

}  // namespace sectorama
