// SPDX-License-Identifier: GPL-3.0-or-later
// A drive's own texts (model, serial) turned into a part of a file name.
#pragma once

#include <string>
#include <string_view>

namespace sectorama {

// The text without the blanks and zero characters drives pad it with; inner blanks become '_' as
// smartd writes them, and so does anything that is not a letter, digit, '.', '_' or '-', so that
// a drive's text can never name another folder. Empty when nothing but padding is left.
std::string driveFileNamePart(std::string_view text);

}  // namespace sectorama
