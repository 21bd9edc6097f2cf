// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/open_modes.h"

#include <string>

namespace sectorama {

namespace {

// Gives the words for the refusal message. Other, and any value outside the enum, falls through to
// the last text.
const char* kindText(HandleKind kind) {
    switch (kind) {
        case HandleKind::RegularFile:
            return "a regular file";
        case HandleKind::BlockDevice:
            return "a block device";
        case HandleKind::CharacterDevice:
            return "a character device";
        case HandleKind::Other:
            break;
    }
    return "neither a file nor a device";
}

// Takes the result by value and hands it back, possibly changed. A failed open keeps its error,
// and gains fileInUseText only when the error is EBUSY and the open gave no text of its own. A
// successful open of anything but a regular file is closed here and turned into a failure with
// EINVAL and a message naming what was found, so no caller ever receives a device handle through
// this path.
OpenResult regularFileOnly(OpenResult opened, std::string_view path) {
    // EBUSY is how the platforms report an open that the file's sharing refuses.
    if (!opened.ok() && opened.error.code == EBUSY && opened.problem.empty())
        opened.problem = fileInUseText(path);
    if (!opened.ok() || opened.handle->kind() == HandleKind::RegularFile) return opened;
    const HandleKind kind = opened.handle->kind();
    opened.handle->close();
    return {nullptr, OsError{EINVAL},
            std::string(path) + " is not a regular file (it is " + kindText(kind) +
                "): an image file must be a plain file. Nothing was read or written."};
}

}  // namespace

std::string fileInUseText(std::string_view path) {
    return std::string(path) +
           " is in use by another run of Sectorama. Nothing was read or written; try again when "
           "that run has ended.";
}

const OpenModeRow& openModeRow(OpenMode mode) {
    for (const auto& row : kOpenModes) {
        if (row.mode == mode) return row;
    }
    return kOpenModes.front();  // unreachable: the table holds every mode
}

// Example: modeCopyTarget first opens with OPEN_ALWAYS. If that fails, it opens again with
// OPEN_EXISTING and the same access and sharing, and the second result replaces the first whatever
// it is.
OpenResult openDevice(Platform& platform, std::string_view path, OpenMode mode) {
    const OpenModeRow& row = openModeRow(mode);
    OpenResult result = platform.open(path, row.request);
    if (!result.ok() && row.retryOpenExisting) {
        OpenRequest existing = row.request;
        existing.creation = kOpenExisting;
        result = platform.open(path, existing);
    }
    // The check runs after the open, on the handle itself, so a name cannot be swapped for a link
    // to a disk between a check and the open.
    if (row.regularFileOnly) return regularFileOnly(std::move(result), path);
    return result;
}

OpenResult openDevice(Platform& platform, const DeviceIdentity& device, OpenMode mode) {
    return platform.openIdentified(device, openModeRow(mode).request);
}

OpenResult openImageFile(Platform& platform, std::string_view path, OpenMode mode) {
    // For the image modes, openDevice has already applied the check, and this second pass returns
    // its result unchanged. For any other mode passed in, this pass is what adds the check.
    return regularFileOnly(openDevice(platform, path, mode), path);
}

}  // namespace sectorama
