#include "imaging/create_image.h"

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "imaging/image_records.h"
#include "imaging/image_replacement.h"
#include "transfer/transfer_configs.h"

namespace sectorama {

namespace {

// S comes from the volume's boot sector, which may be damaged: a count beyond the volume would
// only image 0xF6 filler past its end, possibly without end. It is cut to the volume.
int64_t sectorsWithinVolume(int64_t sectors, DeviceHandle& volume, OperationView& view) {
    const std::optional<uint64_t> bytes = volume.size();
    if (!bytes) return sectors;
    const int64_t volumeSectors = static_cast<int64_t>(*bytes / kSectorBytes);
    if (sectors <= volumeSectors) return sectors;
    view.log("Sectors to image cut to the drive's size: " + std::to_string(volumeSectors) +
             " (stated: " + std::to_string(sectors) + ")");
    return volumeSectors;
}

// The copy, with both ends open: the block loop, the boot sector copy of a complete NTFS image
// and the closing lines; then the new image takes the destination's place, and the error boxes.
OperationRun copyVolume(Platform& platform, Messages& messages, OperationView& view,
                        DeviceHandle& volume, DeviceHandle& image, const ImageCreationPlan& plan,
                        const std::string& imagePath, ImageReplacement& replacement,
                        const MapRequest& request) {
    OperationRun run;
    // The kind is looked at again after the blocks: the panel may have changed meanwhile.
    TransferConfig config = imageCreationConfig([&plan] { return appendsBootSectorCopy(plan); });
    const int64_t sectors = sectorsWithinVolume(sectorsToImage(plan), volume, view);
    MapRecorder map(static_cast<uint64_t>(sectors * kSectorBytes));
    Sha256 hash;
    config.map = &map;
    config.hash = &hash;
    config.hashed = HashedBytes::Written;
    run.transfer = runTransfer(config, planTransfer(sectors), volume, image, view, messages);
    // Before the boxes, which wait for the user: an aborted run's partial image takes the place
    // too.
    if (const auto problem = replacement.putInPlace()) {
        run.failed = true;
        messages.show(*problem, MsgIcon::Error);
    } else {
        writeImageRecords(platform, view, imagePath, map, hash, *run.transfer, request);
    }
    reportTransferErrors(*run.transfer, true, messages);
    return run;
}

}  // namespace

OperationRun createImage(Platform& platform, Messages& messages, OperationView& view,
                         const ImageCreationPlan& plan, const MapRequest& map) {
    OperationRun run;
    MapRequest request = map;
    request.origin.startTime = runStartTime();
    // Before anything is opened, so that a refused run leaves no file behind.
    if (!imageHasSectors(messages, plan)) return run;
    view.status("Open Drive ... ");
    view.pump();
    view.setProgress(0);
    view.setRunning(true);
    const std::string drive = plan.drive;
    const OperationOpen source =
        openForOperation(platform, messages, view, volumePath(drive), drive, OpenMode::modeRead);
    if (source.outcome != OpenOutcome::Opened) {
        view.setRunning(false);
        run.end = RunEnd::CloseWindow;
        return run;
    }
    const std::string file = plan.imagePath;
    ImageReplacement replacement(platform, file);
    view.log("Opening image file: " + file + " ...");
    if (!file.empty()) {
        const OpenResult image = replacement.open();
        if (image.ok()) {
            run = copyVolume(platform, messages, view, *source.handle, *image.handle, plan, file,
                             replacement, request);
        } else {
            messages.show(openFailureText(image, kErrorOpeningFile), MsgIcon::Error);
        }
    }
    source.handle->close();
    endRun(view);
    return run;
}

}  // namespace sectorama
