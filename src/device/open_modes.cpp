#include "device/open_modes.h"

namespace sectorama {

const OpenModeSpec& openModeSpec(OpenMode mode) {
    for (const auto& spec : kOpenModes) {
        if (spec.mode == mode) return spec;
    }
    return kOpenModes.front();  // unreachable: the table holds every mode
}

OpenResult openDevice(Platform& platform, std::string_view path, OpenMode mode) {
    const OpenModeSpec& spec = openModeSpec(mode);
    OpenResult result = platform.open(path, spec.request);
    if (!result.ok() && spec.retryOpenExisting) {
        OpenRequest existing = spec.request;
        existing.creation = kOpenExisting;
        result = platform.open(path, existing);
    }
    return result;
}

}  // namespace sectorama
