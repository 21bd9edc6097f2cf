// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/restore_choice.h"

#include <algorithm>
#include <array>

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "fsanalysis/cluster_analysis.h"
#include "fsanalysis/image_file_system.h"
#include "platform/common/ascii_case.h"
#include "platform/volume/restore_marker.h"
#include "transfer/text_count.h"
#include "transfer/transfer_engine.h"

namespace sectorama {

namespace {

using Sector = std::array<uint8_t, kBootSectorBytes>;

// Sector 0 of the destination over zeros; what arrived stays even when the read fell short.
Sector destinationSector(Platform& platform, Messages& messages, const std::string& drive,
                         DetailRows& details) {
    // Zero-filled, so a failed open returns all zeros and a short read leaves zeros after the
    // bytes that arrived.
    Sector sector{};
    OpenResult opened = openDevice(platform, volumePath(drive), OpenMode::modeRead);
    if (!opened.ok()) {
        messages.show(kErrorOpeningDrive, MsgIcon::Error);
        return sector;
    }
    // The rows are cleared, but the partial sector is still returned and decoded by the caller.
    if (opened.handle->read(sector) < sector.size()) {
        messages.show(kErrorReadingDrive, MsgIcon::Error);
        details.clear();
    }
    opened.handle->close();
    return sector;
}

}  // namespace

int64_t ImageInfo::sectors() const {
    // The clamp keeps the signed cast from turning a huge size negative; for example 1000 bytes
    // divided by 512 rounds to 2 sectors and 700 bytes to 1.
    return roundedQuotient(static_cast<int64_t>(std::min<uint64_t>(fileBytes, INT64_MAX)),
                           kSectorBytes);
}

bool ImageInfo::complete() const {
    // Only the last four characters are compared, so a path shorter than four never counts;
    // "d:\x.rawc" counts.
    return path.size() >= 4 &&
           equalsIgnoringCase(std::string_view(path).substr(path.size() - 4), "RAWC");
}

std::string fileSystemSizeText(std::optional<int64_t> sectors) {
    return sectors ? std::to_string(*sectors) : std::string();
}

void chooseRestoreDestination(Platform& platform, Messages& messages, RestoreChoice& choice,
                              std::string drive, DetailRows& details) {
    RestoreDestination& destination = choice.plan.destination;
    destination.drive = std::move(drive);
    // The identity is fixed here, at choice time; restoreImage later reaches this volume and no
    // other.
    destination.volume = platform.identify(volumePath(destination.drive));
    const Sector sector = destinationSector(platform, messages, destination.drive, details);
    // The marker is checked before the system's file-system name, so an interrupted restore's
    // record wins over whatever the half-written volume now reports.
    if (const std::optional<RestoreMarker> marker = readRestoreMarker(sector)) {
        // A restore that did not finish: the volume is taken for what it held before, so that
        // the image can be restored onto it again.
        details.clear();
        // A former file-system name that maps to no kind leaves kind empty.
        destination.kind = volumeKindOf(marker->formerFileSystem);
        destination.fileSystemSectors =
            static_cast<int64_t>(std::min<uint64_t>(marker->formerSectors, INT64_MAX));
    } else if (const auto kind = volumeKindOf(volumeFsName(platform, destination.drive))) {
        DecodedBootSector decoded = decodeBootSector(*kind, sector);
        // This replaces the rows even when destinationSector cleared them after a short read.
        details = std::move(decoded.details);
        destination.kind = kind;
        destination.fileSystemSectors = decoded.fileSystemSectors;
    }
    // Runs even when the drive could not be opened or read.
    checkRestoreMatch(messages, choice);
}

bool chooseRestoreImage(Platform& platform, Messages& messages, RestoreChoice& choice,
                        std::string path, DetailRows& details) {
    ImageInfo& image = choice.plan.image;
    image.path = std::move(path);
    bool opened = true;
    // A cancelled dialog keeps the previous file's size, kind and file-system size, and only the
    // path changes.
    if (!image.path.empty()) {
        OpenResult file = openImageFile(platform, image.path, OpenMode::modeRead);
        opened = file.ok();
        if (!opened) {
            messages.show(openFailureText(file, kErrorOpeningFile), MsgIcon::Error);
        } else {
            // An unknown size counts as 0 bytes.
            image.fileBytes = file.handle->size().value_or(0);
            Sector sector{};
            // The byte count is not checked, so a file shorter than a sector leaves zeros past its
            // end.
            file.handle->read(sector);
            file.handle->close();
            ImageBootSector found = readImageBootSector(sector);
            details = std::move(found.decoded.details);
            // The panel shows FAT12 and FAT16 alike as "FAT"; a sector of no kind keeps the kind.
            if (const auto kind = volumeKindOf(found.fileSystem)) image.kind = kind;
            // Always overwritten, even when the kind is kept, so the size can belong to a
            // different sector than the kind.
            image.fileSystemSectors = found.decoded.fileSystemSectors;
        }
    }
    checkRestoreMatch(messages, choice);
    // True for a cancelled dialog as well.
    return opened;
}

void checkRestoreMatch(Messages& messages, RestoreChoice& choice) {
    const ImageInfo& image = choice.plan.image;
    const RestoreDestination& destination = choice.plan.destination;
    // Without these, nextEnabled keeps its previous value.
    if (!image.kind || !image.fileSystemSectors) return;
    // An unknown destination kind never equals a known image kind, so it counts as a mismatch.
    if (image.kind != destination.kind) {
        choice.nextEnabled = false;
        messages.show(kNoFsMatch, MsgIcon::Error);
    } else if (destination.kind == VolumeKind::Fat32 || destination.kind == VolumeKind::Fat) {
        // FAT sizes must be equal as the panel shows them: a size that is not known (no text)
        // equals nothing, not even an image of 0 sectors.
        choice.nextEnabled = fileSystemSizeText(image.fileSystemSectors) ==
                             fileSystemSizeText(destination.fileSystemSectors);
        if (!choice.nextEnabled) messages.show(kDestinationNotEqual, MsgIcon::Error);
    } else if (destination.kind == VolumeKind::Ntfs) {
        // An unknown destination size counts as 0, so any image with a positive size is refused;
        // for example, an image of 2048 sectors is accepted on a destination of 4096. Kinds other
        // than these three leave nextEnabled unchanged.
        choice.nextEnabled = *image.fileSystemSectors <= destination.fileSystemSectors.value_or(0);
        if (!choice.nextEnabled) messages.show(kDestinationNotEqualOrLarger, MsgIcon::Error);
    }
}

}  // namespace sectorama
