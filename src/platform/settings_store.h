// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's registry values live: (key path, value name) -> text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sectorama {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // The value's data, or nullopt when the key or the value does not exist or cannot be read.
    // Value names match case-sensitively; "" is the key's default value.
    virtual std::optional<std::string> load(std::string_view keyPath,
                                            std::string_view valueName) = 0;
    // Creates the key and any missing keys above it, then writes the value. False when the store
    // could not be written; the old contents then stay as they were.
    virtual bool store(std::string_view keyPath, std::string_view valueName,
                       std::string_view data) = 0;
};

}  // namespace sectorama
