// SPDX-License-Identifier: GPL-3.0-or-later
// Whole small text files (maps, checksum files) read and written through the platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace sectorama {

struct TextFileRead {
    std::optional<std::string> text;
    bool notFound = false;
    std::string problem;  // why there is no text (without the path)
};

// The file's bytes; refused when it is not a regular file or is longer than maxBytes, so that a
// name that leads to a device or an endless file never fills the memory.
TextFileRead readSmallTextFile(Platform& platform, const std::string& path, uint64_t maxBytes);

// Writes the text to a new file beside the path and then puts that file in the path's place
// (writeFileBeside), so that a crash leaves the old file or the new one, never half of one, and
// nothing planted under a name it writes is followed. nullopt when done, else why not.
std::optional<std::string> writeSmallTextFile(Platform& platform, const std::string& path,
                                              const std::string& text);

}  // namespace sectorama
