// SPDX-License-Identifier: GPL-3.0-or-later
// The restore panel's two choices, the destination drive and the image file, each decoded from its
// boot sector into its kind and file-system size, then checked against the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fsanalysis/boot_sector_decoders.h"
#include "fsanalysis/fs_details.h"
#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

struct RestoreDestination {
    std::string drive;  // "d:"
    // The volume the drive named when it was chosen: the restore and its size adjustment reach
    // this volume or none. nullopt when the drive named none.
    std::optional<DeviceIdentity> volume;
    // The kind and the file-system size (512-byte sectors) its boot sector stated before the
    // restore; both stay as they were when the system reports a kind the program does not decode.
    std::optional<VolumeKind> kind;
    std::optional<int64_t> fileSystemSectors;
};

struct ImageInfo {
    std::string path;        // empty when none is chosen
    uint64_t fileBytes = 0;  // the file's size when it was chosen
    // The kind its first sector shows (kept from an earlier image when it shows none) and the
    // file-system size it states.
    std::optional<VolumeKind> kind;
    std::optional<int64_t> fileSystemSectors;

    // The 512-byte sectors the file holds, a last partial sector rounded to the nearer count.
    int64_t sectors() const;
    // A complete image by its name: ".RAWC" in any case.
    bool complete() const;
};

struct RestorePlan {
    RestoreDestination destination;
    ImageInfo image;
};

// The panel: the plan, and whether its "Next >>" is enabled.
struct RestoreChoice {
    RestorePlan plan;
    bool nextEnabled = false;
};

inline constexpr const char* kRestoreImageFilter =
    "RAW Image Complete (*.RAWC)|*.RAWC|RAW Image Truncated (*.RAWT)|*.RAWT";
inline constexpr const char* kNoFsMatch = "No FS match!";
inline constexpr const char* kDestinationNotEqual = "Destination not equal!";
inline constexpr const char* kDestinationNotEqualOrLarger = "Destination not equal or larger!";
inline constexpr const char* kRestoreSafeModeWarning =
    "It is advised to perform this restore in safe mode,\r\ncontinueing may lead to undesired "
    "results!\r\n\r\n"
    "Press OK to continue anyway.";

// A file-system size as the panel shows it: decimal, empty when unknown.
std::string fileSystemSizeText(std::optional<int64_t> sectors);

// A change of the destination drive: resolves the drive to its volume, reads its sector 0 (errors
// shown), decodes it by the kind the system reports into the destination and `details`, then
// checkRestoreMatch. A kind other than FAT, FAT32 or NTFS leaves kind and size as they were. A
// volume that holds an interrupted restore's marker gets the kind and size the marker recorded.
void chooseRestoreDestination(Platform& platform, Messages& messages, RestoreChoice& choice,
                              std::string drive, DetailRows& details);

// After the file dialog (`path` empty when cancelled): the file's size, its kind by the OEM name
// and its size into the image, its rows into `details`; then checkRestoreMatch. False when a file
// was named and could not be opened (the message says why: another run may hold it).
bool chooseRestoreImage(Platform& platform, Messages& messages, RestoreChoice& choice,
                        std::string path, DetailRows& details);

// Compares the image's kind and size with the destination's: FAT and FAT32 need the same size,
// NTFS the same or a larger destination. Enables or disables "Next >>" and shows what failed;
// without the image's kind or size it does nothing.
void checkRestoreMatch(Messages& messages, RestoreChoice& choice);

}  // namespace sectorama
