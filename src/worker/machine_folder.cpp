// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/machine_folder.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace sectorama::worker {

namespace {

// Only root may change what the folder holds: owned by root, and no one else may write to it,
// except to a sticky folder (such as /tmp), where others cannot remove or rename root's entries.
bool onlyRootControls(const std::filesystem::path& folder, bool last) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0) return false;
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!othersWrite) return true;
    return !last && (st.st_mode & S_ISVTX) != 0;
}

}  // namespace

std::string machineFolderRefusal(const std::string& dir, uid_t euid) {
    if (euid != 0) return {};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(dir, error);
    const std::string refused =
        "The disk worker runs as root and does not work in the machine folder " + dir +
        ": another user could change it.";
    if (error) return refused;
    std::filesystem::path along = folder.root_path();
    if (!onlyRootControls(along, folder == along)) return refused;
    for (const auto& part : folder.relative_path()) {
        along /= part;
        if (!onlyRootControls(along, along == folder)) return refused;
    }
    return {};
}

}  // namespace sectorama::worker
