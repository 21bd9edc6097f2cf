#include "imaging/restore_image.h"

#include "device/device_in_use.h"
#include "device/open_for_operation.h"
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

// The copy, with both ends open, then the size adjustment. What follows the copy is decided by
// what was restored, on the partition it went to: the panel may show another image and another
// destination by then, and the destination's boot sector tells the size of whatever was written
// there last, an aborted restore's too.
OperationRun copyImage(Platform& platform, Messages& messages, OperationView& view,
                       DeviceHandle& image, DeviceHandle& volume, const RestorePlan& plan,
                       const std::string& restoredDrive, const DeviceIdentity& restoredVolume) {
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
    int64_t lostWrites = 0;  // of the restore's own writes, besides the copy's
    if (restoredNtfs) {
        const OpenResult reading = openDevice(platform, restoredVolume, OpenMode::modeRead);
        if (reading.ok() && !clearFormerBackupBootSector(*reading.handle, volume, *restoredNtfs)) {
            view.log(kFormerBackupNotCleared);
            ++lostWrites;
        }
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
    run.transfer = runTransfer(config, planTransfer(sectors), image, volume, view, messages);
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
    if (fillingSize && run.transfer->aborted) {
        view.log(kAbortedNotEnlarged);
    } else if (fillingSize) {
        view.log("Destination volume file system is larger than restored file system!");
        view.log("Resize is required ... ");
        const ResizeOutcome resized =
            resizeNtfs(platform, messages, view, *fillingSize, restoredDrive, restoredVolume);
        run.restartRequested = resized == ResizeOutcome::RestartRequested;
        run.failed = resized == ResizeOutcome::Failed;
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
                            drive, *volume);
        } else {
            messages.show(openFailureText(image, kErrorOpeningFile), MsgIcon::Error);
        }
    }
    destination.handle->close();
    endRun(view);
    return run;
}

}  // namespace sectorama
