// SPDX-License-Identifier: GPL-3.0-or-later
// A regular host file opened with the program's open rules: creation without truncation, and
// share mode 0 as an exclusive advisory lock that other opens respect.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/device_handle.h"

namespace sectorama {

// Who a file made new is handed to (fchown on its descriptor).
struct FileOwner {
    uid_t uid = 0;
    gid_t gid = 0;
};

// A file made new (CREATE_NEW) is never made through a link or over anything there, and is
// readable by its owner alone; `owner`, when given, becomes that owner. kFileFlagOpenReparsePoint
// refuses a link at the path (ELOOP) instead of following it.
OpenResult openHostFile(const std::string& path, const OpenRequest& request,
                        const std::optional<FileOwner>& owner = std::nullopt);

// open(2)'s access mode for CreateFile's GENERIC_READ / GENERIC_WRITE; O_RDONLY for neither.
int openAccessFlags(uint32_t desiredAccess);

}  // namespace sectorama
