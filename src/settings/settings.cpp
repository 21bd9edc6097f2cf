// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

namespace sectorama {

// The store holds HKEY_LOCAL_MACHINE, the only root the program uses.
std::string loadSetting(Platform& platform, uint32_t rootKey, std::string_view keyPath,
                        std::string_view valueName) {
    if (rootKey != kHkeyLocalMachine) return {};
    return platform.settings().load(keyPath, valueName).value_or(std::string{});
}

bool storeSetting(Platform& platform, uint32_t rootKey, std::string_view keyPath,
                  std::string_view valueName, std::string_view data) {
    if (rootKey != kHkeyLocalMachine) return false;
    return platform.settings().store(keyPath, valueName, data);
}

}  // namespace sectorama
