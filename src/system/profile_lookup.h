// SPDX-License-Identifier: GPL-3.0-or-later
// The lookup of one value in an INI-style text, by the rules of the Windows profile functions
// (GetPrivateProfileString), which boot.ini is read with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sectorama {

// The buffer the program gives the lookup, in characters, its end mark included.
inline constexpr std::size_t kProfileBufferChars = 2048;

// The value of `key` in `section`; nullopt when the section or the key is missing.
//  - A line is a section header when, after leading white space, it starts with '[' and holds a
//    ']'; the name is what lies between the '[' and the last ']', as written.
//  - Any other line is a key: the name before the first '=', the value after it, both without
//    surrounding white space (CR included); a line without '=' is a key with an empty value.
//  - Section and key names match without regard to letter case, the asked names without
//    surrounding white space. Only the first section of a name is searched, and the first key
//    of a name in it counts. Lines before the first section belong to none.
//  - A value enclosed in a pair of the same quote character (" or ') loses the pair.
//  - The value is cut to the buffer: at most kProfileBufferChars - 1 characters.
std::optional<std::string> profileValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// readProfileValue: the value of `key` in `section` of the file `path` (as the platform opens
// it), or the fallback text without its trailing blanks when the file, the section or the key is
// missing; cut to the buffer as the value is.
std::string readProfileValue(Platform& platform, std::string_view section, std::string_view key,
                             std::string_view fallback, std::string_view path);

}  // namespace sectorama
