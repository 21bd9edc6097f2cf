// The one table of open modes the whole program uses, and the open that applies it.
#pragma once

#include <array>
#include <string_view>

#include "platform/platform.h"

namespace sectorama {

enum class OpenMode {
    modeQuery,
    modeRead,
    modeWrite,
    modeCopyTarget,
    modeImageCreate,
    modeImageOpen,
    modeSmart,
    modeSmartLegacy,
};

struct OpenModeRow {
    OpenMode mode;
    const char* name;
    OpenRequest request;
    // modeCopyTarget only: when the OPEN_ALWAYS open fails, try once more with OPEN_EXISTING.
    bool retryOpenExisting;
};

inline constexpr std::array<OpenModeRow, 8> kOpenModes{{
    {OpenMode::modeQuery, "modeQuery", {0, kShareReadWrite, kOpenExisting, 0}, false},
    {OpenMode::modeRead, "modeRead", {kGenericRead, kShareReadWrite, kOpenExisting, 0}, false},
    {OpenMode::modeWrite, "modeWrite", {kGenericWrite, kShareReadWrite, kOpenExisting, 0}, false},
    {OpenMode::modeCopyTarget, "modeCopyTarget", {kGenericWrite, kShareReadWrite, kOpenAlways, 0}, true},
    {OpenMode::modeImageCreate, "modeImageCreate",
     {kGenericRead | kGenericWrite, kShareNone, kOpenAlways, kFileAttributeNormal}, false},
    {OpenMode::modeImageOpen, "modeImageOpen",
     {kGenericRead | kGenericWrite, kShareNone, kOpenExisting, kFileAttributeNormal}, false},
    {OpenMode::modeSmart, "modeSmart", {kGenericRead | kGenericWrite, kShareReadWrite, kOpenExisting, 0}, false},
    {OpenMode::modeSmartLegacy, "modeSmartLegacy", {0, kShareNone, kCreateNew, 0}, false},
}};

const OpenModeRow& openModeRow(OpenMode mode);

// CreateFileA with the mode's values (no security attributes, no template).
OpenResult openDevice(Platform& platform, std::string_view path, OpenMode mode);

}  // namespace sectorama
