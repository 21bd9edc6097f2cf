#include "rescue/small_text_file.h"

#include <span>
#include <vector>

#include "device/open_modes.h"

namespace sectorama {

namespace {

std::string reasonOf(Platform& platform, const OpenResult& opened) {
    if (!opened.problem.empty()) return opened.problem;
    std::string reason = platform.errorText(opened.error.code);
    return reason.empty() ? "error " + std::to_string(opened.error.code) : reason;
}

}  // namespace

TextFileRead readSmallTextFile(Platform& platform, const std::string& path, uint64_t maxBytes) {
    OpenResult opened = openImageFile(platform, path, OpenMode::modeRead);
    if (!opened.ok()) {
        return {std::nullopt, opened.error.notFound() && opened.problem.empty(),
                reasonOf(platform, opened)};
    }
    const std::optional<uint64_t> size = opened.handle->size();
    if (!size) return {std::nullopt, false, "its size cannot be read"};
    if (*size > maxBytes) {
        return {std::nullopt, false,
                "longer than " + std::to_string(maxBytes) + " bytes, too long to be one"};
    }
    std::string text(static_cast<std::size_t>(*size), '\0');
    const std::span bytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
    const std::size_t got = opened.handle->read(bytes);
    opened.handle->close();
    if (got != text.size()) return {std::nullopt, false, "it cannot be read"};
    return {std::move(text), false, {}};
}

std::optional<std::string> writeSmallTextFile(Platform& platform, const std::string& path,
                                              const std::string& text) {
    const std::string partial = path + ".partial";
    OpenResult opened = openImageFile(platform, partial, OpenMode::modeImageCreate);
    if (!opened.ok()) return partial + ": " + reasonOf(platform, opened);
    const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const bool written = opened.handle->truncate(0) && opened.handle->seek(0) &&
                         opened.handle->write(bytes) == bytes.size() && opened.handle->flush();
    opened.handle->close();
    if (!written) return partial + ": cannot be written";
    const OsError replaced = platform.replaceFile(partial, path);
    if (replaced.code != 0) {
        std::string reason = platform.errorText(replaced.code);
        if (reason.empty()) reason = "error " + std::to_string(replaced.code);
        return path + ": cannot be replaced: " + reason;
    }
    return std::nullopt;
}

}  // namespace sectorama
