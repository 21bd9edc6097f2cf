// SPDX-License-Identifier: GPL-3.0-or-later
// What an image creation is to do, as the create panel chooses it: the source drive, the kind of
// image, the counts of the drive's analysis and the destination file; and the panel's checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fsanalysis/boot_sector_decoders.h"
#include "fsanalysis/map_damage.h"
#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

enum class ImageKind {
    Complete,   // the whole file system (.RAWC)
    Truncated,  // up to the last used cluster (.RAWT)
};

struct ImageCreationPlan {
    std::string drive;                     // the source volume, "c:"
    std::optional<ImageKind> kind;         // nullopt when neither option is chosen
    std::optional<ImageSizes> sizes;       // the analysis's counts; nullopt when it found none
    std::optional<VolumeKind> fileSystem;  // the analysed volume's kind
    std::string imagePath;                 // the destination file; empty until one is chosen
    // The analysis's unreadable sectors of the drive's allocation map; nullopt when it read it
    // whole.
    std::optional<MapDamage> mapDamage = {};
};

// The main window's common file dialog, used by the create and restore panels.
inline constexpr const char* kBrowseImageTitle = "Browse for Image File";
inline constexpr const char* kCompleteFilter = "RAW Image Complete (*.RAWC)|*.RAWC";
inline constexpr const char* kTruncatedFilter = "RAW Image Truncated (*.RAWT)|*.RAWT";
inline constexpr const char* kSelectImageFirst = "Please select an image file first! ";
inline constexpr const char* kNothingToImage =
    "Nothing to image: the source drive has not been analysed, or its analysis found no sectors to "
    "copy.";

// The file dialog's filter for the kind; empty when none is chosen.
std::string imageFileFilter(std::optional<ImageKind> kind);

// After the dialog: the chosen path, or "" when the destination check refuses it (its message
// shown). A cancelled dialog passes "".
std::string chooseImageDestination(Platform& platform, Messages& messages, std::string chosenPath);

// S: the count of the chosen kind, 0 when none is chosen or known; never negative.
int64_t sectorsToImage(const ImageCreationPlan& plan);

// False, with the kNothingToImage warning, when S is 0: no analysis, a failed one, or no kind
// chosen. An image of nothing would look like a successful run.
bool imageHasSectors(Messages& messages, const ImageCreationPlan& plan);

// "Next >>": false with the warning when no file was chosen, or when there is nothing to image;
// otherwise true (the image creation window is shown).
bool createImageNext(Messages& messages, const ImageCreationPlan& plan);

// The run's line when the truncated image is longer because parts of the drive's allocation map
// could not be read (their clusters are imaged as used): nullopt for a complete image, and when
// the map was read whole or its damage does not lengthen the image.
std::optional<std::string> longerImageLine(const ImageCreationPlan& plan);

// A complete image of an NTFS volume ends with a copy of its boot sector.
bool appendsBootSectorCopy(const ImageCreationPlan& plan);

}  // namespace sectorama
