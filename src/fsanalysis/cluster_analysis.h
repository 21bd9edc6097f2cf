// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster usage analysis of a volume, as the create panel runs it when its drive is chosen:
// volume bitmap, cluster map, boot-sector decoding, fragmentation remark and file-system kind,
// with the panel's failure messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fsanalysis/boot_sector_decoders.h"
#include "fsanalysis/cluster_map.h"
#include "fsanalysis/fs_details.h"
#include "fsanalysis/map_damage.h"
#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

inline constexpr const char* kErrorReadingDriveInformation =
    "Error reading the drive information.* ";
inline constexpr const char* kErrorReadingDrive = "Error reading the drive. **";

inline constexpr const char* kRemarkFragmented = "fragmented";
inline constexpr const char* kRemarkNone = "None ...";
inline constexpr const char* kRemarkDefragment =
    "File system is possibly fragmented, defragmenting could reduce image file size. ";

inline constexpr const char* kDisketteComplete = "Complete diskette image - 1.44 Mb";
inline constexpr const char* kDisketteTruncated = "Truncated diskette image - 1.44 Mb";
inline constexpr int64_t kDisketteSectors = 2880;

// What the analyses of the create panel's drives have found. An analysis changes only what its
// steps could find out, so after a failure the other values are those of an earlier analysis,
// possibly of another drive, as the panel shows them.
struct VolumeAnalysis {
    // The scan of the volume bitmap; nullopt until one succeeded.
    std::optional<ClusterUsage> usage;
    // Clusters 0 through the last used one (last used + 1). Forgotten when the bitmap of the
    // drive analysed last could not be read: another volume's use must never size an image.
    std::optional<uint64_t> usedClustersEnd;
    // The sectors of that drive's allocation map that could not be read, whose clusters count as
    // used; nullopt when the map was read whole, or not at all.
    std::optional<MapDamage> mapDamage;
    // The sector counts of the two image options; nullopt until a boot sector was decoded.
    std::optional<ImageSizes> sizes;
    std::optional<ImageOptionCaptions> captions;
    ClusterMap map;      // its width is the caller's
    std::string remark;  // the fragmentation remark
    // The kind the system reports; kept when it reports a name of no kind the program decodes.
    std::optional<VolumeKind> kind;
};

// What the analysis says of a volume whose sector 0 is an interrupted restore's marker.
std::string interruptedRestoreText(std::string_view drive);

// True for the diskette drive, "a:" in either case: no device is touched for it.
bool isDisketteDrive(std::string_view drive);

// Analyses the volume "c:". The diskette drive touches no device: both counts 2880, the diskette
// captions, the map cleared (the caller checks the complete image option). Messages go to
// `messages`; after a failure the later steps still run, as on the window, and the remark and
// kind are worked out from what the analysis then holds. `details` gets the rows of the boot
// sector's decoding (emptied when it could not be read, left alone when the drive could not be
// opened). decimalPoint: the user's, for the captions. Every handle is closed before the return.
// Sectors of the allocation map that could not be read are no failure: a warning says how many,
// and their clusters count as used. A volume whose sector 0 is an interrupted restore's marker
// is said to be one (interruptedRestoreText). Returns false when a message reported a failure.
bool analyseVolume(Platform& platform, Messages& messages, std::string_view drive,
                   VolumeAnalysis& analysis, DetailRows& details,
                   std::string_view decimalPoint = ".");

}  // namespace sectorama
