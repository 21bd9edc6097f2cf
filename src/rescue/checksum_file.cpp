// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/checksum_file.h"

namespace sectorama {

namespace {

// The hex form of a 32-byte SHA-256 digest.
constexpr std::size_t kHexDigits = 64;

// The name undone from its escapes; false when it holds an escape sha256sum never writes.
bool unescape(std::string_view escaped, std::string& name) {
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            name += escaped[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, and the whole name is refused.
        if (++i == escaped.size()) return false;
        switch (escaped[i]) {
            case '\\':
                name += '\\';
                break;
            case 'n':
                name += '\n';
                break;
            case 'r':
                name += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

// For the name a\b the line is "\<64 digits>  a\\b"; a name with nothing to escape is written as
// it stands, on a line with no leading backslash.
std::string checksumLine(const ChecksumEntry& entry) {
    std::string name;
    bool escaped = false;
    for (char c : entry.fileName) {
        switch (c) {
            case '\\':
                name += "\\\\";
                break;
            case '\n':
                name += "\\n";
                break;
            case '\r':
                name += "\\r";
                break;
            default:
                name += c;
                // Ordinary characters skip the flag below, so only the three escaped ones mark the
                // line.
                continue;
        }
        escaped = true;
    }
    return (escaped ? "\\" : "") + digestHex(entry.digest) + "  " + name + "\n";
}

ChecksumFileParse parseChecksumFile(std::string_view text) {
    ChecksumFileParse parse;
    int64_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line with no line feed is still taken; the view is emptied once it is used up.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A CRLF file reads the same as an LF one.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first test makes sure the line is not empty before front() is read; blank and '#'
        // lines still count in the line number.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#')
            continue;
        // The backslash that flags escapes is taken off before the digest is read, so the 64
        // digits always start at the first character.
        const bool escaped = line.front() == '\\';
        if (escaped) line.remove_prefix(1);
        ChecksumEntry entry;
        const auto digest = digestFromHex(line.substr(0, kHexDigits));
        // At least 67 characters are needed, so the name has one character or more; with "*" as
        // the second separator character, the binary-mode marker is left out of the name.
        const bool separated = line.size() > kHexDigits + 2 && line[kHexDigits] == ' ' &&
                               (line[kHexDigits + 1] == ' ' || line[kHexDigits + 1] == '*');
        if (!digest || !separated) {
            parse.line = number;
            parse.problem =
                "not a SHA-256 line (expected 64 hexadecimal digits, two blanks and "
                "the file name)";
            return parse;
        }
        entry.digest = *digest;
        const std::string_view name = line.substr(kHexDigits + 2);
        if (!escaped) {
            // Without the leading backslash a name is kept verbatim, backslashes included.
            entry.fileName = name;
        } else if (!unescape(name, entry.fileName)) {
            parse.line = number;
            parse.problem = "the file name holds an escape other than \\\\, \\n or \\r";
            return parse;
        }
        parse.entries.push_back(std::move(entry));
    }
    return parse;
}

}  // namespace sectorama
