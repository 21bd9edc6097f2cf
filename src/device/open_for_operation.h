// SPDX-License-Identifier: GPL-3.0-or-later
// The one sequence by which an operation window opens a device and tries to lock it.
#pragma once

#include <optional>
#include <string_view>

#include "device/open_modes.h"
#include "views/messages.h"
#include "views/operation_view.h"

namespace sectorama {

inline constexpr const char* kErrorOpeningDrive =
    "Error opening the drive.\r\nClose some applications and try again.";
inline constexpr const char* kErrorOpeningFile =
    "Error opening the FILE.\r\nClose some applications and try again.";

enum class OpenOutcome {
    Opened,   // the lock was tried and logged
    Failed,   // the open failed and its message was shown: the caller closes its other handles
              // and its window
    Refused,  // a device to be written is in use (not locked, mounted, held): the message was
              // shown, nothing stays open, and the run ends without writing anything
};

struct OperationOpen {
    OpenOutcome outcome = OpenOutcome::Failed;
    HandlePtr handle;     // the caller's when Opened; empty otherwise
    bool locked = false;  // Opened: the lock attempt succeeded
};

// What a run's choice of drive or disk names, resolved once so that every open of the run reaches
// that device. Shows the open error and returns nullopt when the path names none.
std::optional<DeviceIdentity> resolveForOperation(Platform& platform, Messages& messages,
                                                  std::string_view path);

// Opens the device in mode, logs the success, sets the status to the lock attempt, pumps once and
// tries the lock. A mode that writes then refuses a device that is in use; a mode that only reads
// goes on and leaves a caution for a terminal (view.warning).
OperationOpen openForOperation(Platform& platform, Messages& messages, OperationView& view,
                               const DeviceIdentity& device, std::string_view shownName,
                               OpenMode mode);

// The same for a path, resolved here.
OperationOpen openForOperation(Platform& platform, Messages& messages, OperationView& view,
                               std::string_view path, std::string_view shownName, OpenMode mode);

// The text that reports a failed open: the reason in words when the open gave one, else
// `standard` (kErrorOpeningDrive or kErrorOpeningFile).
std::string openFailureText(const OpenResult& failed, const char* standard);

}  // namespace sectorama
