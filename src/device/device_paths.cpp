// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/device_paths.h"

namespace sectorama {

std::string volumePath(std::string_view drive) {
    return std::string(R"(\\.\)") + std::string(drive);
}

std::string diskPath(std::string_view diskNumberText) {
    return std::string(R"(\\.\PhysicalDrive)") + std::string(diskNumberText);
}

std::string diskPathUpper(int diskNumber) {
    return std::string(R"(\\.\PHYSICALDRIVE)") + std::to_string(diskNumber);
}

std::string driveOf(std::string_view entry) {
    return std::string(entry.substr(0, 2));
}

}  // namespace sectorama
