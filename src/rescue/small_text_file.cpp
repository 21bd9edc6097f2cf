// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/small_text_file.h"

#include <span>
#include <vector>

#include "device/open_modes.h"
#include "rescue/file_beside.h"

namespace sectorama {

TextFileRead readSmallTextFile(Platform& platform, const std::string& path, uint64_t maxBytes) {
    OpenResult opened = openImageFile(platform, path, OpenMode::modeRead);
    if (!opened.ok()) {
        // The second field is true only for a file that is not found with no other problem, so a
        // caller can tell a missing file from one that cannot be opened.
        return {std::nullopt, opened.error.notFound() && opened.problem.empty(),
                openProblem(platform, opened)};
    }
    const std::optional<uint64_t> size = opened.handle->size();
    if (!size) return {std::nullopt, false, "its size cannot be read"};
    // The size is checked before any allocation, so an oversized file is never loaded.
    if (*size > maxBytes) {
        return {std::nullopt, false,
                "longer than " + std::to_string(maxBytes) + " bytes, too long to be one"};
    }
    // The string is sized to the file and filled in place through a byte span over its storage.
    std::string text(static_cast<std::size_t>(*size), '\0');
    const std::span bytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
    const std::size_t got = opened.handle->read(bytes);
    opened.handle->close();
    // The handle is closed before this check, so a short read fails without leaving it open.
    if (got != text.size()) return {std::nullopt, false, "it cannot be read"};
    return {std::move(text), false, {}};
}

std::optional<std::string> writeSmallTextFile(Platform& platform, const std::string& path,
                                              const std::string& text) {
    // The text's bytes are passed as a span over the string, and writeFileBeside's result is
    // returned unchanged.
    return writeFileBeside(platform, path,
                           {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace sectorama
