// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/device_path.h"

#include <cctype>
#include <charconv>
#include <filesystem>

#include "platform/common/ascii_case.h"

namespace sectorama {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool isLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::optional<int> parseDiskNumber(std::string_view text) {
    // "0" passes but "07" is refused, so no two texts give the same number.
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    int number = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Trailing text, a sign leading to a negative number, or a value too large for int each give
    // nullopt.
    if (ec != std::errc() || end != text.data() + text.size() || number < 0) return std::nullopt;
    return number;
}

ParsedPath parseDevicePath(std::string_view path) {
    ParsedPath parsed;
    constexpr std::string_view kDevicePrefix = R"(\\.\)";
    // The "\\.\" prefix must match exactly; only the device name after it is looked at further.
    if (path.starts_with(kDevicePrefix)) {
        std::string_view name = path.substr(kDevicePrefix.size());
        // Example: "\\.\C:" gives a Volume with letter 'c'.
        if (name.size() == 2 && isLetter(name[0]) && name[1] == ':') {
            parsed.kind = ParsedPath::Kind::Volume;
            parsed.letter = asciiLower(name[0]);
            return parsed;
        }
        constexpr std::string_view kDisk = "PhysicalDrive";
        // Example: "\\.\physicaldrive3" gives Disk 3. "\\.\PhysicalDrive03" stays Invalid.
        if (startsWithNoCase(name, kDisk)) {
            if (const std::optional<int> number = parseDiskNumber(name.substr(kDisk.size()))) {
                parsed.kind = ParsedPath::Kind::Disk;
                parsed.diskNumber = *number;
            }
        }
        // Kind is still Invalid unless a disk number was parsed.
        return parsed;  // any other device name is invalid
    }
    // Example: "d:\a\..\..\b" becomes "/a/../../b", which normalises to "/b", so rest is "b".
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') {
        parsed.kind = ParsedPath::Kind::DriveFile;
        parsed.letter = asciiLower(path[0]);
        std::string_view rest = path.substr(2);
        while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/'))
            rest.remove_prefix(1);
        std::string slashed;
        for (char c : rest) slashed += (c == '\\') ? '/' : c;
        // ".." cannot climb above the volume's root, as on Windows.
        parsed.rest =
            (std::filesystem::path("/") / slashed).lexically_normal().relative_path().string();
        return parsed;
    }
    // An empty path stays Invalid.
    if (path.empty()) return parsed;
    // Anything else is taken as a host file path and kept unchanged.
    parsed.kind = ParsedPath::Kind::HostFile;
    parsed.rest = std::string(path);
    return parsed;
}

}  // namespace sectorama
