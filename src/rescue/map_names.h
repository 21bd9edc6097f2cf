// SPDX-License-Identifier: GPL-3.0-or-later
// Where a run's rescue map goes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace sectorama {

// Beside the image: "FILE.map", so that ddrescue finds it next to the image it completes.
std::string imageMapPath(std::string_view imagePath);

enum class DiskRun { Copy, SurfaceTest };

// A disk run's map in `mapFolder` (Platform::rescueMapFolder):
// "MODEL-SERIAL-copy-yyyy-mm-dd-HHMMSS.map" (or "-surface-"), the time in UTC; model and serial
// made safe for a file name as the attribute log's are. "disk" stands for a disk that reports
// neither. Empty when there is no folder.
std::string diskMapPath(std::string_view mapFolder, std::string_view model, std::string_view serial,
                        DiskRun run, std::chrono::sys_seconds when);

}  // namespace sectorama
