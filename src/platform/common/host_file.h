// A regular host file opened with the program's open rules: creation without truncation, and
// share mode 0 as an exclusive advisory lock that other opens respect.
#pragma once

#include <string>

#include "platform/device_handle.h"

namespace sectorama {

OpenResult openHostFile(const std::string& path, const OpenRequest& request);

}  // namespace sectorama
