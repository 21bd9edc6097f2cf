// The create panel's part in image creation: its fields as the image run reads them, the choice
// of the destination file and "Next >>".
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "shell/main_state.h"
#include "views/messages.h"

namespace sectorama {

// The create panel's controls that image creation reads, as texts and states. The window keeps
// them current; a run reads each when it needs it (the panel stays usable during a run).
struct CreatePanel {
    std::string drvDrive;  // the drive list's current entry, "c: [SYSTEM]"
    bool Option1 = false;  // "Complete Image"
    bool Option2 = true;   // "Truncated Image", checked when the program starts
    std::string FSlbl;     // "FAT", "FAT32" or "NTFS"
    std::string Label11;   // the destination file
};

// The main window's common file dialog, used by the create and restore panels.
inline constexpr const char* kBrowseImageTitle = "Browse for Image File";
inline constexpr const char* kCompleteFilter = "RAW Image Complete (*.RAWC)|*.RAWC";
inline constexpr const char* kTruncatedFilter = "RAW Image Truncated (*.RAWT)|*.RAWT";
inline constexpr const char* kSelectImageFirst = "Please select an image file first! ";
inline constexpr const char* kNothingToImage =
    "Nothing to image: the source drive has not been analysed, or its analysis found no sectors to "
    "copy.";

// The file dialog's filter for the checked option; empty when neither is checked.
std::string imageFileFilter(const CreatePanel& panel);

// After the dialog: puts `chosenPath` into Label11 and applies the destination check, which
// empties Label11 again when it refuses (its message shown). A cancelled dialog passes "".
void chooseImageDestination(Platform& platform, Messages& messages, CreatePanel& panel,
                            std::string chosenPath);

// "Next >>": false with the warning when no file was chosen, or when there is nothing to image
// (imageHasSectors); otherwise closes mainVolumeHandle so that no handle of the main window
// stands in the way of the lock, and returns true (show CreateImage).
bool createImageNext(Messages& messages, const CreatePanel& panel, const MainState& state,
                     HandlePtr& mainVolumeHandle);

// False, with the kNothingToImage warning, when S is 0: no analysis, a failed one, or no option
// checked. An image of nothing would look like a successful run.
bool imageHasSectors(Messages& messages, const CreatePanel& panel, const MainState& state);

// S: the count of the checked option ("Sect2Image complete" or "Sect2Image cutt-off"), 0 when
// neither is checked; never negative.
int64_t sectorsToImage(const CreatePanel& panel, const MainState& state);

}  // namespace sectorama
