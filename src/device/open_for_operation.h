// The one sequence by which an operation window opens a device and tries to lock it.
#pragma once

#include <string_view>

#include "device/open_modes.h"
#include "views/messages.h"
#include "views/operation_view.h"

namespace sectorama {

inline constexpr const char* kErrorOpeningDrive =
    "Error opening the drive.\r\nClose some applications and try again.";
inline constexpr const char* kErrorOpeningFile =
    "Error opening the FILE.\r\nClose some applications and try again.";

// Closes what the field holds, opens path in mode, logs the success, sets the status to the
// lock attempt, pumps once and tries the lock. On a failed open it shows the open error and
// returns false: the caller then closes its other handles and its window.
bool openForOperation(Platform& platform, Messages& messages, OperationView& view, HandlePtr& field,
                      std::string_view path, std::string_view shownName, OpenMode mode);

}  // namespace sectorama
