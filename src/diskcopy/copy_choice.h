// SPDX-License-Identifier: GPL-3.0-or-later
// The disk copy panel's choices: the ">" buttons that fetch a disk's geometry and capacity, the
// pair check and "Next >>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

// What ">" fetched of a disk.
struct DiskFacts {
    std::string number;  // the disk list's text it was fetched for
    DiskGeometry geometry;
    // The disk's real capacity in 512-byte sectors: every sector a copy takes or a destination
    // must hold; not the whole cylinders of the geometry.
    int64_t totalSectors = 0;
    // The disk the number named then; nullopt when it named none.
    std::optional<DeviceIdentity> disk;
};

// One side of the panel.
struct CopySide {
    std::string number;  // the disk list's text
    std::optional<DiskFacts> facts;
    // The total sectors the check and the run read: the fetched total, or what the window's
    // field holds; nullopt when the field is empty.
    std::optional<int64_t> total;
};

struct DiskCopyChoice {
    CopySide source;
    CopySide destination;
    bool nextEnabled = false;  // "Next >>"
};

inline constexpr const char* kSelectDriveFirst = "Please select a drive first!";
inline constexpr const char* kCopyTooLarge =
    "Source and destination disk parameters do not allow copying!";
inline constexpr const char* kCopySameDisk = "Source and destination disk are the same disk!";
inline constexpr const char* kSelectBothDisks =
    "Please select a source and destination disk first! ";
inline constexpr const char* kCopySafeModeWarning =
    "It is advised to perform this operation in safe mode,\r\ncontinueing may lead to undesired "
    "results!\r\n\r\n"
    "Press OK to continue anyway.";

// The size the panel shows for a disk ("74.53 Gb").
std::string diskSizeText(const DiskFacts& facts);
// The caption of a side's geometry frame once its values are shown.
std::string geometryCaption(const std::string& number);

// Click of a side's ">" button (source or destination): the disk's facts and total, then
// checkCopyPair; with the side's list empty only the warning.
void showSourceValues(Platform& platform, Messages& messages, DiskCopyChoice& choice);
void showDestinationValues(Platform& platform, Messages& messages, DiskCopyChoice& choice);

// The size check (when both totals are known), then the same-disk check (when both disks are
// chosen); enables or disables "Next >>" and shows what failed.
void checkCopyPair(Messages& messages, DiskCopyChoice& choice);

// "Next >>": true when the disk copy window is to be shown — both disks chosen, and safe mode
// or the warning answered OK.
bool diskCopyNext(Platform& platform, Messages& messages, const DiskCopyChoice& choice);

}  // namespace sectorama
