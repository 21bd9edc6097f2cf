// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of open modes the whole program uses, and the opens that apply it.
#pragma once

#include <array>
#include <string_view>

#include "platform/platform.h"

namespace sectorama {

enum class OpenMode {
    modeQuery,
    modeRead,
    modeWrite,
    modeCopyTarget,
    modeImageCreate,
    modeImageOpen,
    modeReplacedFile,
    modeSmart,
    modeSmartLegacy,
};

struct OpenModeRow {
    OpenMode mode;
    const char* name;
    OpenRequest request;
    // modeCopyTarget only: when the OPEN_ALWAYS open fails, try once more with OPEN_EXISTING.
    bool retryOpenExisting;
    // The image file modes: what was opened must be a regular file, never a device.
    bool regularFileOnly;
};

inline constexpr std::array<OpenModeRow, 9> kOpenModes{{
    {OpenMode::modeQuery, "modeQuery", {0, kShareReadWrite, kOpenExisting, 0}, false, false},
    {OpenMode::modeRead,
     "modeRead",
     {kGenericRead, kShareReadWrite, kOpenExisting, 0},
     false,
     false},
    {OpenMode::modeWrite,
     "modeWrite",
     {kGenericWrite, kShareReadWrite, kOpenExisting, 0},
     false,
     false},
    {OpenMode::modeCopyTarget,
     "modeCopyTarget",
     {kGenericWrite, kShareReadWrite, kOpenAlways, 0},
     true,
     false},
    {OpenMode::modeImageCreate,
     "modeImageCreate",
     {kGenericRead | kGenericWrite, kShareNone, kOpenAlways, kFileAttributeNormal},
     false,
     true},
    {OpenMode::modeImageOpen,
     "modeImageOpen",
     {kGenericRead | kGenericWrite, kShareNone, kOpenExisting, kFileAttributeNormal},
     false,
     true},
    // A file about to be replaced, read for what the new one keeps of it: a link in its place is
    // not followed (what it leads to is not the user's to copy).
    {OpenMode::modeReplacedFile,
     "modeReplacedFile",
     {kGenericRead, kShareReadWrite, kOpenExisting, kFileFlagOpenReparsePoint},
     false,
     true},
    {OpenMode::modeSmart,
     "modeSmart",
     {kGenericRead | kGenericWrite, kShareReadWrite, kOpenExisting, 0},
     false,
     false},
    {OpenMode::modeSmartLegacy, "modeSmartLegacy", {0, kShareNone, kCreateNew, 0}, false, false},
}};

const OpenModeRow& openModeRow(OpenMode mode);

// CreateFileA with the mode's values (no security attributes, no template).
OpenResult openDevice(Platform& platform, std::string_view path, OpenMode mode);

// The device a choice resolved to, in the mode's access; refused when it is no longer that device.
OpenResult openDevice(Platform& platform, const DeviceIdentity& device, OpenMode mode);

// An image file in any mode (reading its first sector too): opened first, then refused, with
// OpenResult::problem saying so, when what was opened is not a regular file. A name checked
// before the open could be swapped for a link to a disk in between. A file that another run holds
// (one that creates an image in it or restores from it opens it without sharing, and is kept out
// while any other run reads it) is refused with fileInUseText.
OpenResult openImageFile(Platform& platform, std::string_view path, OpenMode mode);

std::string fileInUseText(std::string_view path);

}  // namespace sectorama
