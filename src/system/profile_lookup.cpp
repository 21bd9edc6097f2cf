// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/profile_lookup.h"

#include <algorithm>
#include <cctype>

#include "system/whole_files.h"

namespace sectorama {

namespace {

// A boot configuration is a few hundred bytes; this is the most the lookup reads of a file.
constexpr uint64_t kProfileFileLimit = 1024 * 1024;

// Fixed to the six characters the C locale counts as white space, so the result never depends on
// the current locale as std::isspace would.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool sameNoCase(std::string_view a, std::string_view b) {
    // The size test comes first so std::equal never reads past the end of b; each char goes
    // through unsigned char because std::tolower is undefined for negative values other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The section name of a header line; nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimmed(line);
    if (!line.starts_with('[')) return std::nullopt;
    // The last ']' is used, so "[a]b]" names "a]b"; "[ab" has none and is read as a key line
    // instead.
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    // close is at least 1 here since position 0 holds '[', so "[]" gives an empty name rather than
    // an underflowed length.
    return line.substr(1, close - 1);
}

std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string cutToBuffer(std::string_view text) {
    return std::string(text.substr(0, kProfileBufferChars - 1));
}

}  // namespace

std::optional<std::string> profileValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    section = trimmed(section);
    key = trimmed(key);
    bool inSection = false;
    // Running while at equals the size lets a last line without a newline be read; after a final
    // newline one empty line is seen, then at passes the size and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (const std::optional<std::string_view> name = sectionName(line)) {
            // Only the first section of the name is searched.
            if (inSection) return std::nullopt;
            inSection = sameNoCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = line.find('=');
        const std::string_view name = trimmed(line.substr(0, equals));
        // Lines with an empty name, blank ones or "=x", are skipped, so an empty asked key never
        // matches anything.
        if (name.empty() || !sameNoCase(name, key)) continue;
        // A key without '=' yields an empty value, not nullopt, so the caller's fallback is not
        // used for it.
        if (equals == std::string_view::npos) return std::string();
        return cutToBuffer(withoutQuotes(trimmed(line.substr(equals + 1))));
    }
    return std::nullopt;
}

std::string readProfileValue(Platform& platform, std::string_view section, std::string_view key,
                             std::string_view fallback, std::string_view path) {
    const WholeFile file = readWholeFile(platform, path, kProfileFileLimit);
    // An unreadable file, one over kProfileFileLimit included, falls through to the fallback like
    // a missing key.
    if (file.ok()) {
        if (std::optional<std::string> value = profileValue(file.bytes, section, key))
            return *value;
    }
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    return cutToBuffer(fallback);
}

}  // namespace sectorama
