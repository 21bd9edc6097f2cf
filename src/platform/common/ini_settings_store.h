// SPDX-License-Identifier: GPL-3.0-or-later
// The registry values as an INI-style text file: one section per key path, one line per value.
// Every write replaces the file atomically (temporary file, fsync, rename), so a crash leaves
// either the old or the new file, never a torn one.
#pragma once

#include <filesystem>

#include "platform/settings_store.h"

namespace sectorama {

class IniSettingsStore final : public SettingsStore {
  public:
    explicit IniSettingsStore(std::filesystem::path file);
    std::optional<std::string> load(std::string_view keyPath, std::string_view valueName) override;
    bool store(std::string_view keyPath, std::string_view valueName,
               std::string_view data) override;

  private:
    std::filesystem::path file_;
};

}  // namespace sectorama
