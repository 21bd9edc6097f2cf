// SPDX-License-Identifier: GPL-3.0-or-later
// The names the program gives S.M.A.R.T. attribute IDs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sectorama {

// The name of an attribute ID; nullopt for an ID the program has no name for.
std::optional<std::string_view> attributeName(uint8_t id);

}  // namespace sectorama
