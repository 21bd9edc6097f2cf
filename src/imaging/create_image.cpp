#include "imaging/create_image.h"

#include "device/device_paths.h"
#include "device/open_for_operation.h"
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

}  // namespace

OperationRun MakeImage(Messages& messages, OperationView& view, ImageHandles& handles,
                       const CreatePanel& panel, const MainState& state,
                       ImageReplacement& replacement) {
    OperationRun run;
    // The kind is looked at again after the blocks: the panel may have changed meanwhile.
    const TransferConfig config =
        imageCreationConfig([&panel] { return panel.FSlbl == "NTFS" && panel.Option1; });
    const int64_t sectors =
        sectorsWithinVolume(sectorsToImage(panel, state), *handles.volumeHandle, view);
    run.transfer = runTransfer(config, planTransfer(sectors), *handles.volumeHandle,
                               *handles.imageHandle, view, messages);
    // Before the boxes, which wait for the user: an aborted run's partial image takes the place
    // too.
    if (const auto problem = replacement.putInPlace()) {
        run.failed = true;
        messages.show(*problem, MsgIcon::Error);
    }
    reportTransferErrors(*run.transfer, true, messages);
    return run;
}

OperationRun runCreateImage(Platform& platform, Messages& messages, OperationView& view,
                            ImageHandles& handles, const CreatePanel& panel,
                            const MainState& state) {
    OperationRun run;
    // Before anything is opened, so that a refused run leaves no file behind.
    if (!imageHasSectors(messages, panel, state)) return run;
    CloseOnReturn closer(handles.imageHandle, handles.volumeHandle);
    view.status("Open Drive ... ");
    view.pump();
    view.setProgress(0);
    view.setRunning(true);
    const std::string drive = driveOf(panel.drvDrive);
    if (openForOperation(platform, messages, view, handles.volumeHandle, volumePath(drive), drive,
                         OpenMode::modeRead) != OpenOutcome::Opened) {
        view.setRunning(false);
        run.end = RunEnd::CloseWindow;
        return run;
    }
    ImageReplacement replacement(platform, panel.Label11);
    openImageAndCopy(
        messages, view, handles, panel.Label11, [&] { return replacement.open(); }, "",
        [&] { run = MakeImage(messages, view, handles, panel, state, replacement); });
    endRun(view);
    return run;
}

}  // namespace sectorama
