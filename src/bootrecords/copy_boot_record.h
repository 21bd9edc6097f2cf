// SPDX-License-Identifier: GPL-3.0-or-later
// Backs up or restores one boot record: the 512 bytes at offset 0 of a disk or a volume, copied
// to or from offset 0 of a backup file, with the messages of the two boot-record windows. The
// windows and the command line fill a request and show what the outcome asks of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bootrecords/boot_record_kinds.h"
#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

inline constexpr const char* kFillOutRequiredValues = "Please fill out all required values!";
inline constexpr const char* kErrorOpeningSource =
    "Error opening source.\r\nClose some applications and try again.";
inline constexpr const char* kErrorOpeningTarget =
    "Error opening target.\r\nClose some applications and try again.";
inline constexpr const char* kErrorReadingSource = "An error occurred while reading the source!";
inline constexpr const char* kErrorWritingTarget = "An error occurred while writing to the target!";
inline constexpr const char* kOperationCompleted = "The operation completed successfully.";

enum class BootRecordAction {
    None,     // neither option chosen
    Backup,   // device -> file
    Restore,  // file -> device
};

struct BootRecordRequest {
    BootRecordKind kind = BootRecordKind::MasterBootRecord;
    std::string device;  // a disk number as typed ("1"), or a drive list entry ("c: [SYSTEM]")
    std::string file;    // the backup file, used as given: no extension is added
    BootRecordAction action = BootRecordAction::None;
    // The command line's --force, an expert's deliberate act: a file that is no record of the kind
    // it replaces, or whose file system differs from the volume's, is written after a warning
    // instead of being refused or asked about. The windows never set it; nothing writes to a
    // device in use.
    bool force = false;
};

enum class BootRecordOutcome {
    MissingValues,    // a required value was empty; nothing was opened
    SourceNotOpened,  // the window closes; nothing was written
    TargetNotOpened,  // the window closes; nothing was written
    ReadFailed,       // fewer than 512 bytes arrived; nothing was written
    Refused,          // the device is in use, or the file is no record of the kind it
                      // replaces; nothing was written
    Declined,         // a question before a restore was answered Cancel; nothing was written
    WriteFailed,      // the target may hold part of the sector
    Completed,
};

// Whether the window closes after this outcome (a failed open closes it, as the windows do).
bool closesWindow(BootRecordOutcome outcome);

// One copy, opening and closing both ends. A backup creates the file or overwrites its first 512
// bytes, keeping the rest: written whole to a new file beside it (never through a link), which
// takes the file's name when complete. A restore first refuses a disk or volume in use and a file
// that is no record of the kind it replaces (unless forced), and asks, with Cancel as the default,
// before a boot sector of one file system is written onto a volume of another (forced: warns
// instead); the written sector is flushed before success is shown, and after a disk's MBR the
// system is asked to re-read its partition table (the success message says when that could not
// happen).
BootRecordOutcome copyBootRecord(Platform& platform, Messages& messages,
                                 const BootRecordRequest& request);

// The MBR window's disk list, by the same rule as every disk list: the numbers 0, 1, ... up to
// the first that is not found. nullopt after the fatal message for any other failure: the
// caller must end the program.
std::optional<std::vector<std::string>> bootRecordDisks(Platform& platform, Messages& messages);

}  // namespace sectorama
