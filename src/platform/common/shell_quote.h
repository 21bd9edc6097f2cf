// SPDX-License-Identifier: GPL-3.0-or-later
// Quotes a word so that a reader of a log sees where it begins and ends (never run by a shell).
#pragma once

#include <string>
#include <string_view>

namespace sectorama {

std::string shellQuote(std::string_view word);

}  // namespace sectorama
