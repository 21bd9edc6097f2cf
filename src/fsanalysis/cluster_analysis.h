// The cluster usage analysis of the create panel: volume bitmap, cluster map, boot-sector
// decoding, fragmentation remark and file-system label, with the panel's failure messages.
#pragma once

#include <string>
#include <string_view>

#include "fsanalysis/boot_sector_decoders.h"
#include "fsanalysis/cluster_map.h"
#include "fsanalysis/fs_details.h"
#include "platform/platform.h"
#include "shell/main_state.h"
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
inline constexpr const char* kDisketteSectors = "2880";

// Everything an analysis writes: the AnalysisRecord and hidden fields, the create panel, and the
// details list (which the create panel's details window shows).
struct AnalysisOutputs {
    MainState& state;
    CreatePanelView& panel;
    DetailRows& details;
    std::string decimalPoint = ".";  // the user's, for the option captions
};

// Analyses the volume "c:" (the first two characters of the drive list's entry). "a:"/"A:" touch
// no device: both sector counts 2880, Option1 checked, the diskette captions, the map cleared.
// Messages go to `messages`; after a failure the later steps still run, as on the window, and
// the remark and label are worked out from what the fields then hold. The map columns are
// panel.picImage.width. Every handle is closed before the return.
// Returns false when a message reported a failure.
bool analyseVolume(Platform& platform, Messages& messages, std::string_view drive,
                   AnalysisOutputs& out);

}  // namespace sectorama
