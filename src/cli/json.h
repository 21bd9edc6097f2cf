// SPDX-License-Identifier: GPL-3.0-or-later
// Just enough JSON writing for the commands' --json output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sectorama::cli {

// A JSON string literal, quotes included.
std::string jsonString(std::string_view text);

// A number, or null.
template <typename T>
std::string jsonOptional(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "null";
}

}  // namespace sectorama::cli
