#include "imaging/image_replacement.h"

#include "device/open_modes.h"

namespace sectorama {

ImageReplacement::ImageReplacement(Platform& platform, std::string destination)
    : platform_(platform),
      destination_(std::move(destination)),
      temporary_(destination_ + ".partial") {}

ImageReplacement::~ImageReplacement() {
    closeField(held_);
}

OpenResult ImageReplacement::open() {
    OpenResult existing = openDevice(platform_, destination_, OpenMode::modeImageOpen);
    if (!existing.ok() && !existing.error.notFound()) return existing;
    held_ = std::move(existing.handle);
    OpenResult written = openDevice(platform_, temporary_, OpenMode::modeImageCreate);
    if (!written.ok()) closeField(held_);
    return written;
}

std::optional<std::string> ImageReplacement::putInPlace() {
    const OsError error = platform_.replaceFile(temporary_, destination_);
    closeField(held_);
    if (error.code == 0) return std::nullopt;
    std::string reason = platform_.errorText(error.code);
    if (reason.empty()) reason = "error " + std::to_string(error.code);
    return "The new image could not replace " + destination_ + ": " + reason +
           ".\r\nIt was kept as " + temporary_ + ".";
}

}  // namespace sectorama
