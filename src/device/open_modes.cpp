#include "device/open_modes.h"

namespace sectorama {

const OpenModeRow& openModeRow(OpenMode mode) {
    for (const auto& row : kOpenModes) {
        if (row.mode == mode) return row;
    }
    return kOpenModes.front();  // unreachable: the table holds every mode
}

OpenResult openDevice(Platform& platform, std::string_view path, OpenMode mode) {
    const OpenModeRow& row = openModeRow(mode);
    OpenResult result = platform.open(path, row.request);
    if (!result.ok() && row.retryOpenExisting) {
        OpenRequest existing = row.request;
        existing.creation = kOpenExisting;
        result = platform.open(path, existing);
    }
    return result;
}

}  // namespace sectorama
