#include "imaging/restore_image.h"

#include "device/device_in_use.h"
#include "device/open_for_operation.h"
#include "imaging/image_reach.h"
#include "imaging/resize_ntfs.h"
#include "rescue/image_checksum.h"
#include "transfer/transfer_configs.h"

namespace sectorama {

namespace {

// The size adjustment follows when an NTFS image went onto a larger NTFS file system. The panel
// stays usable during the run: its destination describes the restored volume only while it still
// names that drive; another volume chosen meanwhile must not receive the adjustment, nor the
// restored one another volume's size.
bool needsSizeAdjustment(const RestorePlan& plan, const std::string& restoredDrive) {
    const RestoreDestination& destination = plan.destination;
    return destination.kind == VolumeKind::Ntfs && destination.drive == restoredDrive &&
           plan.image.fileSystemSectors.value_or(0) < destination.fileSystemSectors.value_or(0);
}

// The copy, with both ends open, then the size adjustment.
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
    if (needsSizeAdjustment(plan, restoredDrive)) {
        view.log("Destination volume file system is larger than restored file system!");
        view.log("Resize is required ... ");
        const ResizeOutcome resized =
            resizeNtfs(platform, messages, view, plan.destination.fileSystemSectors.value_or(0),
                       restoredDrive, restoredVolume);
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
