// The restore panel's logic: what the destination and the image are, whether they fit, and
// "Next >>". Its controls are mirrored here as texts; the window shows them.
#pragma once

#include <string>

#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

struct RestorePanel {
    std::string drvDrive2;   // the destination drive list's current entry
    std::string lblbewaar;   // destination kind: "FAT", "FAT32", "NTFS" or empty
    std::string txtbewaar;   // destination file-system size in sectors
    std::string Label29;     // the image file
    std::string fslblrest;   // image kind
    std::string FSSizeImg;   // image file-system size in sectors
    bool Command24 = false;  // "Next >>" enabled
};

inline constexpr const char* kNoFsMatch = "No FS match!";
inline constexpr const char* kDestinationNotEqual = "Destination not equal!";
inline constexpr const char* kDestinationNotEqualOrLarger = "Destination not equal or larger!";
inline constexpr const char* kRestoreSafeModeWarning =
    "It is advised to perform this restore in safe mode,\r\ncontinueing may lead to undesired "
    "results!\r\n\r\n"
    "Press OK to continue anyway.";

// Compares the image's kind and size with the destination's: FAT and FAT32 need the same size
// (as text), NTFS the same or a larger destination. Enables or disables Command24 and shows what
// failed; with either image field empty it does nothing.
void checkRestoreMatch(RestorePanel& panel, Messages& messages);

// "Next >>" (Command24): closes mainVolumeHandle; true when RestoreImage is to be shown (safe
// mode, or the warning answered OK).
bool restoreImageNext(Platform& platform, Messages& messages, HandlePtr& mainVolumeHandle);

}  // namespace sectorama
