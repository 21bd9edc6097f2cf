// The restore panel's two choices: the destination drive and the image file, each decoded from
// its boot sector into the panel's kind and size fields, then checked against the other.
#pragma once

#include <string>

#include "fsanalysis/fs_details.h"
#include "imaging/restore_panel.h"
#include "shell/main_state.h"

namespace sectorama {

inline constexpr const char* kRestoreImageFilter =
    "RAW Image Complete (*.RAWC)|*.RAWC|RAW Image Truncated (*.RAWT)|*.RAWT";

// Change of drvDrive2 (already set in the panel): reads the destination's sector 0 through
// mainVolumeHandle, decodes it by the file-system kind the system reports, puts the kind into
// lblbewaar and the size into txtbewaar, then checkRestoreMatch. A kind other than FAT, FAT32 or
// NTFS leaves both fields as they were.
void restoreDestinationChosen(Platform& platform, Messages& messages, RestorePanel& panel,
                              MainState& state, DetailRows& details, HandlePtr& mainVolumeHandle);

// After the file dialog (`path` empty when cancelled): the file's size into filesize, its kind by
// the OEM name into fslblrest and its size into FSSizeImg, through mainFileHandle; then
// checkRestoreMatch.
void restoreImageChosen(Platform& platform, Messages& messages, RestorePanel& panel,
                        MainState& state, DetailRows& details, HandlePtr& mainFileHandle,
                        std::string path);

}  // namespace sectorama
