/*
 * Fills the restore panel from two boot sectors: the destination drive's sector 0, read through
 * the shared main volume handle field, and the image file's first sector, read through the main
 * file handle field. A DecoderOutputs bound to the Restore panel, the main state and the detail
 * rows receives what each decoder finds. The decoded size reaches the panel only through
 * state.DestSize, which is copied into txtbewaar or FSSizeImg right after decoding. Each choice
 * ends with checkRestoreMatch, and any handle field it opened is emptied again before it returns.
 */
#include "imaging/restore_decoding.h"

#include <array>

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "fsanalysis/boot_sector_decoders.h"
#include "fsanalysis/cluster_analysis.h"
#include "fsanalysis/image_file_system.h"
#include "imaging/image_handles.h"
#include "platform/numeric_format.h"

namespace sectorama {

namespace {

using Sector = std::array<uint8_t, kBootSectorBytes>;

DecoderOutputs restoreOutputs(MainState& state, DetailRows& details) {
    return {Panel::Restore, state, details, userNumericFormat().decimalPoint};
}

// Sector 0 of the destination over zeros; what arrived stays even when the read fell short.
Sector destinationSector(Platform& platform, Messages& messages, const std::string& drive,
                         DetailRows& details, HandlePtr& mainVolumeHandle) {
    Sector sector{};
    // Emptied before reopening so that no handle from an earlier pick stays open; if the open
    // fails, the field stays empty.
    closeField(mainVolumeHandle);
    OpenResult opened = openDevice(platform, volumePath(drive), OpenMode::modeRead);
    if (!opened.ok()) {
        messages.show(kErrorOpeningDrive, MsgIcon::Error);
        return sector;
    }
    mainVolumeHandle = std::move(opened.handle);
    if (mainVolumeHandle->read(sector) < sector.size()) {
        messages.show(kErrorReadingDrive, MsgIcon::Error);
        details.clear();
    }
    // The field only holds the handle while sector 0 is read.
    closeField(mainVolumeHandle);
    return sector;
}

}  // namespace

void restoreDestinationChosen(Platform& platform, Messages& messages, RestorePanel& panel,
                              MainState& state, DetailRows& details, HandlePtr& mainVolumeHandle) {
    const std::string drive = driveOf(panel.drvDrive2);
    const Sector sector = destinationSector(platform, messages, drive, details, mainVolumeHandle);
    if (const FsKind* kind = fsKindOf(volumeFsName(platform, drive))) {
        panel.lblbewaar = kind->shown;
        // Cleared before decoding so that rows from an earlier drive do not mix with the new ones.
        details.clear();
        DecoderOutputs out = restoreOutputs(state, details);
        kind->decode(sector, out);
        // Takes whatever state.DestSize holds once the decoder has run.
        panel.txtbewaar = state.DestSize;
    }
    checkRestoreMatch(panel, messages);
}

void restoreImageChosen(Platform& platform, Messages& messages, RestorePanel& panel,
                        MainState& state, DetailRows& details, HandlePtr& mainFileHandle,
                        std::string path) {
    panel.Label29 = std::move(path);
    // A cancelled dialog empties Label29 but leaves the other image fields as they were; the match
    // check still runs.
    if (!panel.Label29.empty()) {
        closeField(mainFileHandle);
        OpenResult opened = openImageFile(platform, panel.Label29, OpenMode::modeRead);
        if (!opened.ok()) {
            messages.show(openFailureText(opened, kErrorOpeningFile), MsgIcon::Error);
        } else {
            mainFileHandle = std::move(opened.handle);
            state.filesize = std::to_string(mainFileHandle->size().value_or(0));
            Sector sector{};
            // The byte count is not checked, so a file shorter than a sector leaves zeros past its
            // end.
            mainFileHandle->read(sector);
            DecoderOutputs out = restoreOutputs(state, details);
            // The panel shows FAT12 and FAT16 alike as "FAT"; a sector of no kind keeps the label.
            const std::string found = imageFileSystem(sector, out);
            if (const FsKind* kind = fsKindOf(found)) panel.fslblrest = kind->shown;
            // Copied even when no kind was found, so FSSizeImg can change while fslblrest keeps
            // its old label.
            panel.FSSizeImg = state.DestSize;
            closeField(mainFileHandle);
        }
    }
    checkRestoreMatch(panel, messages);
}

}  // namespace sectorama
