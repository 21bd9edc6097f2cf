#include "imaging/create_image.h"

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "imaging/transfer_configs.h"

namespace sectorama {

TransferResult MakeImage(Messages& messages, OperationView& view, ImageHandles& handles, const CreatePanel& panel,
                         const MainState& state) {
    // The kind is looked at again after the blocks: the panel may have changed meanwhile.
    const TransferConfig config =
        imageCreationConfig([&panel] { return panel.FSlbl == "NTFS" && panel.Option1; });
    const TransferResult result = runTransfer(config, sectorsToImage(panel, state), handles.volumeHandle,
                                              handles.imageHandle, view, messages);
    reportTransferErrors(result, true, messages);
    return result;
}

OperationRun runCreateImage(Platform& platform, Messages& messages, OperationView& view, ImageHandles& handles,
                            const CreatePanel& panel, const MainState& state) {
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
    openImageAndCopy(platform, messages, view, handles, panel.Label11, OpenMode::modeImageCreate, "",
                     [&] { run.transfer = MakeImage(messages, view, handles, panel, state); });
    endRun(view);
    return run;
}

}  // namespace sectorama
