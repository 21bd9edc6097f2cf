// SPDX-License-Identifier: GPL-3.0-or-later
#include "mount/mount_image.h"

#include <array>

#include "device/open_for_operation.h"
#include "device/open_modes.h"
#include "fsanalysis/image_file_system.h"

namespace sectorama {

namespace {

constexpr double kBytesPerMiB = 1024.0 * 1024.0;

// The test is exact: "x.rawt" is not taken for a truncated image.
bool namesTruncatedImage(const std::string& path) {
    return path.ends_with("RAWT");
}

}  // namespace

void chooseMountImage(Platform& platform, Messages& messages, DetailRows& details,
                      MountImageModel& model, std::string path) {
    model.imagePath = std::move(path);
    model.mountEnabled = true;
    model.detailsEnabled = true;
    if (model.imagePath.empty()) return;
    OpenResult opened = openImageFile(platform, model.imagePath, OpenMode::modeRead);
    if (!opened.ok()) {
        // Nothing of the image chosen before may pass for this one's, least of all its size.
        model.fileSystem.clear();
        model.sizeMiB.reset();
        model.mountEnabled = false;
        model.detailsEnabled = false;
        details.clear();
        messages.show(openFailureText(opened, kErrorOpeningFile), MsgIcon::Error);
        return;
    }
    HandlePtr file = std::move(opened.handle);
    const std::optional<uint64_t> bytes = file->size();
    model.sizeMiB =
        bytes ? std::optional<double>(static_cast<double>(*bytes) / kBytesPerMiB) : std::nullopt;
    std::array<uint8_t, kBootSectorBytes> sector{};
    file->read(sector);
    closeField(file);
    ImageBootSector image = readImageBootSector(sector);
    details = std::move(image.decoded.details);
    model.fileSystem = std::move(image.fileSystem);
    // No file system to attach; the details still show the sector as FAT32 would read it.
    if (model.fileSystem.empty()) model.mountEnabled = false;
    if (namesTruncatedImage(model.imagePath) && model.fileSystem == "NTFS") {
        messages.show(kTruncatedNtfsRefusal, MsgIcon::Error);
        model.mountEnabled = false;
        model.detailsEnabled = false;
    }
}

std::string imageDetailsTitle(const std::string& imagePath) {
    return "File System Details Image file " + imagePath;
}

}  // namespace sectorama
