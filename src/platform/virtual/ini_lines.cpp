// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/virtual/ini_lines.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/common/ascii_case.h"

namespace sectorama {

namespace {

// Drops a "; comment" that starts the line or follows a blank.
std::string stripComment(const std::string& line) {
    // A semicolon inside a word is kept: "remap = yes ; note" becomes "remap = yes ", while "a;b"
    // stays whole.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ';' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    }
    return line;
}

}  // namespace

// The first erase empties an all-blank text, so the second erase finds nothing to remove.
std::string trimmed(std::string text) {
    const auto notSpace = [](unsigned char c) { return std::isspace(c) == 0; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

std::optional<int64_t> iniInteger(const std::string& text) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed: "12x", an empty text and numbers outside int64_t all give
    // nullopt.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

IniLine splitIniLine(const std::string& raw) {
    const std::string text = trimmed(stripComment(raw));
    // A blank or comment-only line returns the default Blank kind.
    if (text.empty()) return {};
    if (text.front() == '[') {
        if (text.back() != ']')
            return {IniLine::Kind::Malformed, "unterminated section header", {}};
        // Section names are trimmed inside the brackets and lowered: "[ Disk.0 ]" gives "disk.0".
        return {IniLine::Kind::Section, asciiLower(trimmed(text.substr(1, text.size() - 2))), {}};
    }
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        return {IniLine::Kind::Malformed, "expected 'key = value' or '[section]'", {}};
    // Splits at the first '=', so a value may hold further '=' signs; the key is lowered, while
    // the value keeps its case.
    return {IniLine::Kind::Value, asciiLower(trimmed(text.substr(0, eq))),
            trimmed(text.substr(eq + 1))};
}

}  // namespace sectorama
