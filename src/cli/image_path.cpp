// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/image_path.h"

#include <filesystem>

#include "platform/common/device_path.h"

namespace sectorama::cli {

std::optional<std::string> imagePathProblem(const std::string& path, ImageUse use) {
    if (path.empty()) return "the image file's path is empty";
    // Only a host file is checked on the host's file system; every other kind of parsed path, such
    // as a lettered drive, is left to the platform.
    if (parseDevicePath(path).kind != ParsedPath::Kind::HostFile) return std::nullopt;
    namespace fs = std::filesystem;
    // The error_code overloads keep the checks from throwing; a check that fails reads as false,
    // so an unreadable folder is reported as not existing.
    std::error_code error;
    if (fs::is_directory(path, error)) return path + " is a folder, not an image file";
    // A bare file name has an empty parent, is taken to be in the current folder and skips the
    // folder check.
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error))
        return "the folder " + folder.string() + " does not exist";
    // Only restoring needs the file to exist already; creating may name a new one.
    if (use == ImageUse::Restore && !fs::exists(path, error)) return path + " does not exist";
    return std::nullopt;
}

}  // namespace sectorama::cli
