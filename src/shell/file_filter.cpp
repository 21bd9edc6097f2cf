// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/file_filter.h"

namespace sectorama {
namespace {

// Splits at every separator and keeps empty pieces, so "a||b" gives three parts and "" gives one
// empty part. At the last piece end is npos, and substr clamps the over-long count to the end of
// the text.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Only blanks are trimmed, not tabs; empty or all-blank text gives empty text.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// For example, " *.img ; *.* ;" gives "*.img *": empty entries are skipped and "*.*" becomes "*".
std::string qtPatterns(std::string_view patterns) {
    std::string out;
    for (const std::string& raw : split(patterns, ';')) {
        std::string pattern = trimmed(raw);
        if (pattern.empty()) continue;
        if (pattern == "*.*") pattern = "*";
        if (!out.empty()) out += ' ';
        out += pattern;
    }
    return out;
}

// Qt reads the patterns from a final "(...)"; the one the description shows is replaced.
std::string withoutShownPatterns(const std::string& description) {
    const std::string text = trimmed(description);
    if (text.empty() || text.back() != ')') return text;
    // The last "(" is taken, so "Disk (raw) (*.img)" keeps "Disk (raw)".
    const std::size_t open = text.rfind('(');
    if (open == std::string::npos) return text;
    return trimmed(text.substr(0, open));
}

}  // namespace

std::vector<std::string> qtNameFilters(std::string_view filter) {
    std::vector<std::string> filters;
    const std::vector<std::string> parts = split(filter, '|');
    // Walks description/pattern pairs. A final description with no pattern part is left out,
    // because i + 1 must still index a part.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string patterns = qtPatterns(parts[i + 1]);
        if (patterns.empty()) continue;
        std::string description = withoutShownPatterns(parts[i]);
        // An empty description gives just "(patterns)", with no leading blank.
        if (!description.empty()) description += ' ';
        filters.push_back(description + "(" + patterns + ")");
    }
    return filters;
}

}  // namespace sectorama
