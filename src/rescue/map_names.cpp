// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/map_names.h"

#include <algorithm>

#include "device/drive_file_name.h"
#include "diagnostics/attribute_log.h"

namespace sectorama {

std::string imageMapPath(std::string_view imagePath) {
    return std::string(imagePath) + ".map";
}

std::string diskMapPath(std::string_view mapFolder, std::string_view model, std::string_view serial,
                        DiskRun run, std::chrono::sys_seconds when) {
    if (mapFolder.empty()) return {};
    std::string disk = driveFileNamePart(model);
    const std::string serialPart = driveFileNamePart(serial);
    // The dash goes in only when there is a model part to join, so a disk that reports only a
    // serial gets the serial alone.
    if (!serialPart.empty()) disk += (disk.empty() ? "" : "-") + serialPart;
    if (disk.empty()) disk = "disk";
    // "yyyy-mm-dd HH:MM:SS" -> "yyyy-mm-dd-HHMMSS"
    std::string time = logTimeText(when);
    // The space between date and time becomes a dash and the colons are dropped, since neither
    // suits a file name.
    std::replace(time.begin(), time.end(), ' ', '-');
    time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
    const char* kind = run == DiskRun::Copy ? "copy" : "surface";
    // The folder and name are always joined with a forward slash.
    return std::string(mapFolder) + "/" + disk + "-" + kind + "-" + time + ".map";
}

}  // namespace sectorama
