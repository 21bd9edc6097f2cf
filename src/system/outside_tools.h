// SPDX-License-Identifier: GPL-3.0-or-later
// The outside tools the create panel offers: the defragmenter, which Linux does not have for FAT
// and NTFS, and the check of a drive's file system by the program's own runchk script, shown in
// a terminal window.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "system/program_command.h"
#include "views/messages.h"

namespace sectorama {

inline constexpr const char* kNoDefragmenter =
    "Linux has no defragmenter for FAT or NTFS volumes, so none was started.\r\n"
    "Defragment the volume under Windows, or copy its files to another volume and back.";
inline constexpr const char* kCheckDiskScript = "runchk";  // installed beside the program
inline constexpr const char* kTerminalProgram = "x-terminal-emulator";

// The defragmenter button: an information box; nothing is started.
void runDefragmenter(Messages& messages);

// "c: [SYSTEM]" -> "c: ": the first three characters of a drive list entry, a shorter text whole.
std::string checkDiskDriveArgument(std::string_view driveText);

// runchk DRIVE [DEVICE [FS]] [--offset BYTES --size BYTES]: the script beside the program, the
// drive argument as one word, then the device that holds the drive's volume and its file-system
// name when they are known, and the volume's extent when the device holds more than the volume (a
// partition inside a virtual machine's disk image), so that the volume is checked, not the disk.
ProgramCommand checkDiskCommand(Platform& platform, std::string_view driveText);

// runCheckDisk: the command in a terminal window (x-terminal-emulator -e ...); where there is no
// terminal program, the script alone, its report going to the program's own output (the
// session's log). Not waited for; nothing is reported.
void runCheckDisk(Platform& platform, std::string_view driveText);

}  // namespace sectorama
