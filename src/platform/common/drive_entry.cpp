// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/drive_entry.h"

#include "platform/volume/restore_marker.h"

namespace sectorama {

DriveEntry driveEntry(std::string drive, const std::string& label, bool interruptedRestore) {
    // An interrupted restore replaces the volume's label with kInterruptedRestoreLabel.
    const std::string shown = interruptedRestore ? kInterruptedRestoreLabel : label;
    // Example: "d:" with label "DATA" reads "d: [DATA]"; with an empty label, just "d:".
    std::string entry = shown.empty() ? drive : drive + " [" + shown + "]";
    return {std::move(drive), std::move(entry)};
}

}  // namespace sectorama
