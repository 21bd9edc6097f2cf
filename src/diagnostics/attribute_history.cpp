// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/attribute_history.h"

#include "settings/settings.h"

namespace sectorama {

// Disk 2 gives kProgramKey followed by \attributes\Drv2. The raw string keeps the backslashes
// literal.
std::string historyKeyPath(int diskNumber) {
    return std::string(kProgramKey) + R"(\attributes\Drv)" + std::to_string(diskNumber);
}

RegistryHistory::RegistryHistory(Platform& platform, int diskNumber)
    : platform_(platform), keyPath_(historyKeyPath(diskNumber)) {}

// Each attribute is a value under this disk's key, named by its decimal ID, in HKEY_LOCAL_MACHINE.
std::string RegistryHistory::lastValue(uint8_t id) {
    return loadSetting(platform_, kHkeyLocalMachine, keyPath_, std::to_string(id));
}

void RegistryHistory::remember(uint8_t id, std::string_view value) {
    storeSetting(platform_, kHkeyLocalMachine, keyPath_, std::to_string(id), value);
}

}  // namespace sectorama
