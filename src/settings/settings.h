// SPDX-License-Identifier: GPL-3.0-or-later
// loadSetting / storeSetting: the program's registry values below one root key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sectorama {

inline constexpr uint32_t kHkeyLocalMachine = 0x80000002u;
inline constexpr const char* kProgramKey = R"(SOFTWARE\Quillfen\Sectorama)";

// The value's data, or empty text when the key or value does not exist or cannot be read.
std::string loadSetting(Platform& platform, uint32_t rootKey, std::string_view keyPath,
                        std::string_view valueName);

// Writes the value, creating missing keys. True when it was written; failures are silent.
bool storeSetting(Platform& platform, uint32_t rootKey, std::string_view keyPath,
                  std::string_view valueName, std::string_view data);

}  // namespace sectorama
