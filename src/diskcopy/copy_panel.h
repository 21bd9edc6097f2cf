// The disk-to-disk panel's logic: the ">" buttons that show a disk's geometry, the pair check
// and "Next >>". The panel's controls are mirrored here as texts; the window shows them.
#pragma once

#include <string>

#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

// One side's values: " disk geometry " frame and the fields under it.
struct DiskValues {
    std::string cyl;    // txtscyl / txtdcyl
    std::string head;   // txtshead / txtdhead
    std::string sect;   // txtssect / txtdsect
    std::string tot;    // txtstot / txtdtot
    std::string size;   // Label47 / Label48
    std::string frame;  // Frame15 / Frame18 caption
};

struct DiskCopyPanel {
    std::string Phsource;       // disk number text, source
    std::string Phdestination;  // disk number text, destination
    DiskValues source;
    DiskValues destination;
    bool Command27 = false;  // "Next >>" enabled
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

// Click of Command25 (source) or Command26 (destination): the disk's geometry, total sectors and
// size text, the frame caption, then checkCopyPair.
void showSourceValues(Platform& platform, Messages& messages, DiskCopyPanel& panel);
void showDestinationValues(Platform& platform, Messages& messages, DiskCopyPanel& panel);

// The size check (when both totals are known), then the same-disk check (when both disks are
// chosen); enables or disables Command27 and shows what failed.
void checkCopyPair(DiskCopyPanel& panel, Messages& messages);

// "Next >>" (Command27): true when Disk2Disk is to be shown — both disks chosen, and safe mode
// or the warning answered OK.
bool diskCopyNext(Platform& platform, Messages& messages, const DiskCopyPanel& panel);

}  // namespace sectorama
