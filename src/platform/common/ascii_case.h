// SPDX-License-Identifier: GPL-3.0-or-later
// Case conversion of ASCII letters only, whatever the C locale says: device paths, drive letters,
// file-system names and INI keys are compared the way the system compares them.
#pragma once

#include <string>
#include <string_view>

namespace sectorama {

char asciiLower(char c);
char asciiUpper(char c);
std::string asciiLower(std::string_view text);
std::string asciiUpper(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Orders as the lower-cased texts would order.
bool lessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace sectorama
