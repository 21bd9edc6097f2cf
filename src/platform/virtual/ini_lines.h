// SPDX-License-Identifier: GPL-3.0-or-later
// The line syntax of a virtual machine's ini files (machine.ini, remap.ini): "; comments" at the
// start of a line or after a blank, "[section]" and "key = value", names without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sectorama {

struct IniLine {
    enum class Kind { Blank, Section, Value, Malformed };
    Kind kind = Kind::Blank;
    std::string name;   // the section's or the key's, lower case; for Malformed, the problem
    std::string value;  // a key's value, trimmed
};

IniLine splitIniLine(const std::string& raw);

// Blanks off both ends.
std::string trimmed(std::string text);
// A whole decimal number, sign allowed; nullopt for anything else.
std::optional<int64_t> iniInteger(const std::string& text);

}  // namespace sectorama
