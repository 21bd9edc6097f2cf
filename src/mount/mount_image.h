// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing an image file to mount: its size, the file system its first sector shows, and the
// refusal of a truncated NTFS image. A thin window layer fills the mount panel from the model.
#pragma once

#include <optional>
#include <string>

#include "fsanalysis/fs_details.h"
#include "imaging/restore_choice.h"
#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

// Complete and truncated raw images, as the restore panel offers them.
inline constexpr const char* kMountImageFilter = kRestoreImageFilter;
inline constexpr const char* kTruncatedNtfsRefusal =
    "You can't mount a truncated\r\nNTFS image file!";

struct MountImageModel {
    std::string imagePath;  // the chosen image; empty after a cancelled dialog
    // The file's size in MiB (bytes / 1024 / 1024); unknown until an image was opened.
    std::optional<double> sizeMiB;
    // "FAT12", "FAT16", "FAT32" or "NTFS"; empty when the sector is none of them or the file
    // could not be opened.
    std::string fileSystem;
    bool mountEnabled = false;
    bool detailsEnabled = false;
};

// After the file dialog (`path` empty when it was cancelled): enables Mount and the details,
// opens the file (a file that cannot be opened forgets the file system, the size and the details,
// disables both buttons and shows the error), takes its size, decodes its first sector (zeros
// past a short file's end) into `details`, and disables Mount when the sector holds no known file
// system. A truncated NTFS image is refused: a path ending exactly in "RAWT" (upper case) whose
// file system is NTFS disables both buttons after the error.
void chooseMountImage(Platform& platform, Messages& messages, DetailRows& details,
                      MountImageModel& model, std::string path);

// The details window's title for the chosen image.
std::string imageDetailsTitle(const std::string& imagePath);

}  // namespace sectorama
