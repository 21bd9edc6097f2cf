// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/shell_quote.h"

#include <cctype>

namespace sectorama {

// An empty word starts out as not plain, so it comes back as '' rather than as nothing. Any
// character other than a letter, a digit or one of _./:=@%+-, also forces quoting.
std::string shellQuote(std::string_view word) {
    bool plain = !word.empty();
    for (char c : word) {
        const bool safe = std::isalnum(static_cast<unsigned char>(c)) != 0 ||
                          std::string_view("_./:=@%+-,").find(c) != std::string_view::npos;
        if (!safe) plain = false;
    }
    if (plain) return std::string(word);
    std::string out = "'";
    for (char c : word) {
        // Nothing escapes inside single quotes, so a quote closes the string, adds an escaped
        // quote and reopens it: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace sectorama
