// SPDX-License-Identifier: GPL-3.0-or-later
// Mounting and unmounting: the command lines of the virtual-disk tool "filedisk" and of the
// explorer, as argument vectors (an image path with blanks stays one argument). The tool is run to
// its end, so that its refusals reach the user; the explorer is started without waiting for it.
// Both are found beside the program first, then on the search path. An image is mounted read-only
// unless read/write is asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mount/mount_image.h"
#include "platform/platform.h"
#include "system/program_command.h"
#include "views/messages.h"

namespace sectorama {

inline constexpr const char* kFileDiskProgram = "filedisk";
inline constexpr const char* kExplorerProgram = "explorer";
inline constexpr const char* kNoImageToMount =
    "Choose the image file to mount first:\r\nits size is not known, so it cannot be mounted.";
inline constexpr const char* kReadWriteOption = "--read-write";

// The size argument, "2148M": the whole MiB of the image plus 100. nullopt when the size is not
// known or no usable number.
std::optional<std::string> attachSizeArgument(std::optional<double> sizeMiB);

// filedisk /mount N PATH SIZE x: [--read-write], filedisk /umount x:, explorer x:, each word as
// given.
ProgramCommand attachCommand(std::string_view deviceNumber, std::string_view imagePath,
                             std::string_view size, std::string_view letter, bool readWrite);
ProgramCommand detachCommand(std::string_view letter);
ProgramCommand explorerCommand(std::string_view letter);

struct MountChoices {
    std::string deviceNumber = "0";  // as typed
    std::string letter = "x:";       // as typed
    bool viewContents = true;        // start the explorer on the letter after the tool
    bool readWrite = false;          // let writes through the letter change the image
};

// The warning before an image with a checksum beside it is mounted read/write.
std::string readWriteChecksumWarning(std::string_view imagePath, std::string_view letter);

// Mount: the attach command, then, once it succeeded, the explorer when asked. An image that was
// never opened (none chosen, or the dialog cancelled) is refused with a warning and nothing is
// started. Read/write on an image with a checksum (FILE.sha256) is warned about first, and Cancel
// starts nothing. False when nothing was started, or the tool could not be started or failed:
// shown as an error, with the tool's own message when it gave one. A warning the tool gives on
// success is shown as a warning.
bool mountImage(Platform& platform, Messages& messages, const MountImageModel& image,
                const MountChoices& choices);

// Unmount: the detach command for the letter as given; its failure is shown as Mount's is.
bool unmountImage(Platform& platform, Messages& messages, std::string_view letter);

}  // namespace sectorama
