// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/restore_image.h"

#include <algorithm>

#include "device/device_in_use.h"
#include "device/open_for_operation.h"
#include "imaging/boot_sectors_last.h"
#include "imaging/image_reach.h"
#include "imaging/resize_ntfs.h"
#include "imaging/restored_ntfs.h"
#include "rescue/image_checksum.h"
#include "transfer/transfer_configs.h"

namespace sectorama {

namespace {

// A restore that was aborted leaves a half-written volume, on which no enlargement can succeed.
constexpr const char* kAbortedNotEnlarged = "Restore aborted: the file system is not enlarged.";
constexpr const char* kFormerBackupNotCleared =
    "The former file system's backup boot sector at the end of the volume could not be cleared.";
// The image's boot sector would make the half-written volume look whole: the marker stays.
constexpr const char* kAbortedMarkerKept =
    "Restore aborted: the boot sector is not restored, so that nothing mounts the half-restored "
    "volume; restore the image onto it again in full.";
constexpr const char* kBootSectorNotRestored =
    "The boot sector could not be restored: nothing mounts the volume until an image is restored "
    "onto it in full.";
constexpr const char* kBackupNotWritten = "The backup boot sector could not be written.";

// What the restore writes besides the copy, before it: the marker in sector 0, then (NTFS) zeros
// over a former backup boot sector at the partition's end, which the copy does not reach and
// which would describe another volume. Nothing is restored when the marker cannot be written.
// The zeros go to the volume itself, past the held sectors: the copy's backup may go there.
bool prepareVolume(Platform& platform, OperationView& view, BootSectorsLast& target,
                   DeviceHandle& volume, const RestoreMarker& marker, bool ntfs,
                   const DeviceIdentity& restoredVolume, int64_t& lostWrites) {
    if (!target.writeMarker(marker)) return false;
    if (!ntfs) return true;
    const OpenResult reading = openDevice(platform, restoredVolume, OpenMode::modeRead);
    if (reading.ok() && !clearFormerBackupBootSector(*reading.handle, volume)) {
        view.log(kFormerBackupNotCleared);
        ++lostWrites;
    }
    return true;
}

// After the copy's closing flush: the held boot sectors, unless the run was aborted. Returns
// whether the volume has its boot sector back.
bool finishBootSectors(OperationView& view, BootSectorsLast& target, bool aborted,
                       int64_t& lostWrites) {
    if (aborted) {
        view.log(kAbortedMarkerKept);
        return false;
    }
    const HeldBootSectors held = target.writeHeld();
    lostWrites += held.lostWrites;
    if (held.backupLost) view.log(kBackupNotWritten);
    if (!held.bootSectorWritten) view.log(kBootSectorNotRestored);
    return held.bootSectorWritten;
}

// An NTFS image restored onto a larger partition is grown to fill it (newSize: 512-byte sectors),
// unless the copy was aborted or the boot sector is not back.
void enlarge(Platform& platform, Messages& messages, OperationView& view, OperationRun& run,
             int64_t newSize, bool bootRestored, const std::string& restoredDrive,
             const DeviceIdentity& restoredVolume) {
    if (run.transfer->aborted) {
        view.log(kAbortedNotEnlarged);
        return;
    }
    if (!bootRestored) return;
    view.log("Destination volume file system is larger than restored file system!");
    view.log("Resize is required ... ");
    const ResizeOutcome resized =
        resizeNtfs(platform, messages, view, newSize, restoredDrive, restoredVolume);
    run.restartRequested = resized == ResizeOutcome::RestartRequested;
    run.failed = resized == ResizeOutcome::Failed;
}

// The copy, with both ends open, then the size adjustment. What follows the copy is decided by
// what was restored, on the partition it went to: the panel may show another image and another
// destination by then, and the destination's boot sector tells the size of whatever was written
// there last, an aborted restore's too.
OperationRun copyImage(Platform& platform, Messages& messages, OperationView& view,
                       DeviceHandle& image, DeviceHandle& volume, const RestorePlan& plan,
                       const RestoreMarker& marker, const std::string& restoredDrive,
                       const DeviceIdentity& restoredVolume) {
    OperationRun run;
    const int64_t sectors = plan.image.sectors();
    // Before anything is written: a partial image would leave a corrupted file system. Whether
    // the image is complete is asked of its name, in any case, for the stricter check.
    if (const auto refusal = incompleteImageRefusal(image, sectors, plan.image.complete())) {
        messages.show(*refusal, MsgIcon::Error);
        return run;
    }
    // Only the log depends on it; the case of the name counts, as the file dialog returned it.
    if (plan.image.kind == VolumeKind::Ntfs && plan.image.path.ends_with("RAWC"))
        view.log("is complete NTFS image");
    const std::optional<NtfsLayout> restoredNtfs = imageNtfsLayout(image);
    const std::optional<uint64_t> partitionBytes = volume.size();
    const std::optional<int64_t> fillingSize =
        restoredNtfs && partitionBytes ? partitionFillingSize(*restoredNtfs, *partitionBytes)
                                       : std::nullopt;
    BootSectorsLast target(
        volume, restoredNtfs ? std::optional(backupBootSectorByte(*restoredNtfs)) : std::nullopt,
        restoredNtfs ? restoredNtfs->bytesPerSector : 0);
    int64_t lostWrites = 0;  // of the restore's own writes, besides the copy's
    if (!prepareVolume(platform, view, target, volume, marker, restoredNtfs.has_value(),
                       restoredVolume, lostWrites)) {
        messages.show(
            "The boot sector of " + restoredDrive + " could not be written: nothing was restored.",
            MsgIcon::Error);
        run.failed = true;
        return run;
    }
    // An image that has a checksum is hashed as it is read, at no extra pass over it.
    const std::string imagePath = plan.image.path;  // the panel may name another by the end
    const std::optional<Sha256Digest> recorded = recordedImageDigest(platform, imagePath);
    Sha256 hash;
    TransferConfig config = imageRestoreConfig();
    if (recorded) {
        config.hash = &hash;
        config.hashed = HashedBytes::Read;
    }
    run.transfer = runTransfer(config, planTransfer(sectors), image, target, view, messages);
    const bool bootRestored = finishBootSectors(view, target, run.transfer->aborted, lostWrites);
    volume.close();  // and its lock with it: the enlargement takes the volume for itself
    run.transfer->blocksNotWritten += lostWrites;
    view.log("ready ... ");
    view.status("Restore complete");
    reportTransferErrors(*run.transfer, false, messages);
    if (recorded && !run.transfer->aborted && run.transfer->hashedBytes) {
        const std::optional<Sha256Digest> digest =
            finishImageHash(platform, imagePath, hash, *run.transfer->hashedBytes);
        run.checksumMismatch = digest && *digest != *recorded;
    }
    if (run.checksumMismatch) {
        view.log(kImageChecksumMismatch);
        messages.show(kImageChecksumMismatch, MsgIcon::Error);
    }
    if (fillingSize) {
        enlarge(platform, messages, view, run, *fillingSize, bootRestored, restoredDrive,
                restoredVolume);
    }
    return run;
}

}  // namespace

OperationRun restoreImage(Platform& platform, Messages& messages, OperationView& view,
                          const RestorePlan& plan) {
    OperationRun run;
    const std::string drive = plan.destination.drive;
    // Resolved when it was chosen: the copy and the size adjustment after it reach this volume,
    // or nothing.
    const std::optional<DeviceIdentity> volume = plan.destination.volume;
    // What the destination held, as the restore was checked against it: a restore that stops on
    // the way leaves it in the marker, so that the image can be restored onto the volume again.
    const RestoreMarker marker{plan.destination.kind ? kindLabel(*plan.destination.kind) : "",
                               static_cast<uint64_t>(std::max<int64_t>(
                                   plan.destination.fileSystemSectors.value_or(0), 0))};
    if (!volume) {
        messages.show(kErrorOpeningDrive, MsgIcon::Error);
        run.end = RunEnd::CloseWindow;
        return run;
    }
    if (!fileIsOffDevice(platform, messages, *volume, drive, plan.image.path)) {
        endRun(view);
        return run;
    }
    // The destination is opened and locked before the buttons change.
    const OperationOpen destination =
        openForOperation(platform, messages, view, *volume, drive, OpenMode::modeWrite);
    if (destination.outcome != OpenOutcome::Opened) {
        if (destination.outcome == OpenOutcome::Failed) run.end = RunEnd::CloseWindow;
        if (destination.outcome == OpenOutcome::Refused) endRun(view);
        return run;
    }
    view.status("Open File ... ");
    view.pump();
    view.setProgress(0);
    view.setRunning(true);
    const std::string file = plan.image.path;
    view.log("Opening image file: " + file + " ...");
    if (!file.empty()) {
        const OpenResult image = openDevice(platform, file, OpenMode::modeImageOpen);
        if (image.ok()) {
            view.log("file opened success.");
            run = copyImage(platform, messages, view, *image.handle, *destination.handle, plan,
                            marker, drive, *volume);
        } else {
            messages.show(openFailureText(image, kErrorOpeningFile), MsgIcon::Error);
        }
    }
    destination.handle->close();
    endRun(view);
    return run;
}

}  // namespace sectorama
