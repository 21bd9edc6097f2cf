// A regular host file opened with the program's open rules: creation without truncation, and
// share mode 0 as an exclusive advisory lock that other opens respect.
#pragma once

#include <string>

#include "platform/device_handle.h"

namespace sectorama {

OpenResult openHostFile(const std::string& path, const OpenRequest& request);

// open(2)'s access mode for CreateFile's GENERIC_READ / GENERIC_WRITE; O_RDONLY for neither.
int openAccessFlags(uint32_t desiredAccess);

}  // namespace sectorama
