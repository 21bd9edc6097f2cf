// SPDX-License-Identifier: GPL-3.0-or-later
// Where filedisk keeps what it attached: each drive letter "x:" is a mount point MEDIA/x and a
// record STATE/x. MEDIA is /media/sectorama and STATE /run/sectorama/filedisk (cleared at boot, as
// loop devices are), unless SECTORAMA_FILEDISK_MEDIA / SECTORAMA_FILEDISK_STATE name others.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace filedisk {

// "x:" or "X:" -> 'x'; nullopt for anything else.
std::optional<char> parseLetter(std::string_view text);

struct Places {
    std::filesystem::path media;
    std::filesystem::path state;

    static Places fromEnvironment();
    std::filesystem::path mountPoint(char letter) const { return media / std::string(1, letter); }
    std::filesystem::path record(char letter) const { return state / std::string(1, letter); }
};

// True when `dir` is a mount point now (/proc/self/mountinfo).
bool isMountPoint(const std::filesystem::path& dir);

}  // namespace filedisk
