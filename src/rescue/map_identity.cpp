// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/map_identity.h"

#include "rescue/map_text.h"

namespace sectorama {

std::string mapDeviceText(const DeviceIdentity& device) {
    // The medium comes first, then the device's name, and the path only when both are empty.
    const std::string medium = !device.medium.empty()   ? device.medium
                               : !device.device.empty() ? device.device
                                                        : device.path;
    const std::string sectors = std::to_string(device.sectorCount) + " sectors";
    if (device.wholeDisk) return "disk " + medium + ", " + sectors;
    // For a volume: "volume at sector 2048 of disk X, N sectors", where N is the volume's own
    // sector count.
    return "volume at sector " + std::to_string(device.firstSector) + " of disk " + medium + ", " +
           sectors;
}

std::optional<std::string> resumeRefusal(const std::string& mapText, const std::string& source,
                                         const std::string& target, uint64_t sourceBytes,
                                         uint64_t mapBytes) {
    const std::optional<std::string> mapSource = mapCommentField(mapText, kMapSourceField);
    // A map with no source field is refused outright, because there is nothing to compare.
    if (!mapSource) return "the map does not say what it was read from";
    if (*mapSource != source) return "the map is of " + *mapSource + ", not of " + source;
    if (!target.empty()) {
        const std::optional<std::string> mapTarget = mapCommentField(mapText, kMapTargetField);
        // The target is checked only when the caller gives one; a map with no target field
        // compares unequal and is reported as writing to "another place".
        if (mapTarget != target)
            return "the map's run wrote to " + mapTarget.value_or("another place") + ", not to " +
                   target;
    }
    // The extent must match to the byte, so a map of a smaller or larger read is refused.
    if (mapBytes != sourceBytes)
        return "the map covers " + std::to_string(mapBytes) + " bytes, this run reads " +
               std::to_string(sourceBytes);
    return std::nullopt;
}

}  // namespace sectorama
