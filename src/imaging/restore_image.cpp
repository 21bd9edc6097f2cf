#include "imaging/restore_image.h"

#include <algorithm>
#include <cctype>

#include "device/device_in_use.h"
#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "imaging/image_reach.h"
#include "imaging/resize_ntfs.h"
#include "platform/common/ascii_case.h"
#include "transfer/text_count.h"
#include "transfer/transfer_configs.h"

namespace sectorama {

namespace {

bool endsWithRawc(const std::string& name) {
    return name.size() >= 4 &&
           equalsIgnoringCase(std::string_view(name).substr(name.size() - 4), "RAWC");
}

}  // namespace

OperationRun RestImage(Platform& platform, Messages& messages, OperationView& view,
                       ImageHandles& handles, const RestorePanel& panel,
                       const std::string& restoredDrive, const DeviceIdentity& restoredVolume,
                       const MainState& state, HandlePtr& mainVolumeHandle) {
    OperationRun run;
    const int64_t sectors =
        roundedQuotient(std::max<int64_t>(countFromText(state.filesize), 0), kSectorBytes);
    // Before anything is written: a partial image would leave a corrupted file system. Whether
    // the image is complete is asked of its name, in any case, for the stricter check.
    if (const auto refusal =
            incompleteImageRefusal(*handles.imageHandle, sectors, endsWithRawc(panel.Label29))) {
        messages.show(*refusal, MsgIcon::Error);
        return run;
    }
    // Only the log depends on it; the case of the name counts, as the file dialog returned it.
    if (panel.fslblrest == "NTFS" && panel.Label29.ends_with("RAWC"))
        view.log("is complete NTFS image");
    run.transfer = runTransfer(imageRestoreConfig(), planTransfer(sectors), *handles.imageHandle,
                               *handles.volumeHandle, view, messages);
    view.log("ready ... ");
    view.status("Restore complete");
    reportTransferErrors(*run.transfer, false, messages);
    // The panel stays usable during the run. Its destination fields describe the restored volume
    // only while drvDrive2 still names it: another volume chosen meanwhile must not receive the
    // adjustment, nor the restored one another volume's size.
    if (panel.lblbewaar == "NTFS" && driveOf(panel.drvDrive2) == restoredDrive &&
        countFromText(panel.FSSizeImg) < countFromText(panel.txtbewaar)) {
        view.log("Destination volume file system is larger than restored file system!");
        view.log("Resize is required ... ");
        const ResizeOutcome resized = resizeNTFS(platform, messages, view, mainVolumeHandle,
                                                 panel.txtbewaar, panel.drvDrive2, restoredVolume);
        run.restartRequested = resized == ResizeOutcome::RestartRequested;
        run.failed = resized == ResizeOutcome::Failed;
    }
    return run;
}

OperationRun runRestoreImage(Platform& platform, Messages& messages, OperationView& view,
                             ImageHandles& handles, const RestorePanel& panel,
                             const MainState& state, HandlePtr& mainVolumeHandle) {
    CloseOnReturn closer(handles.imageHandle, handles.volumeHandle);
    OperationRun run;
    const std::string drive = driveOf(panel.drvDrive2);
    // Resolved once: the copy and the size adjustment after it reach this volume, or nothing.
    const std::optional<DeviceIdentity> volume =
        resolveForOperation(platform, messages, volumePath(drive));
    if (!volume) {
        run.end = RunEnd::CloseWindow;
        return run;
    }
    if (!fileIsOffDevice(platform, messages, *volume, drive, panel.Label29)) {
        endRun(view);
        return run;
    }
    // The destination is opened and locked before the buttons change.
    const OpenOutcome opened = openForOperation(platform, messages, view, handles.volumeHandle,
                                                *volume, drive, OpenMode::modeWrite);
    if (opened != OpenOutcome::Opened) {
        if (opened == OpenOutcome::Failed) run.end = RunEnd::CloseWindow;
        if (opened == OpenOutcome::Refused) endRun(view);
        return run;
    }
    view.status("Open File ... ");
    view.pump();
    view.setProgress(0);
    view.setRunning(true);
    openImageAndCopy(
        messages, view, handles, panel.Label29,
        [&] { return openDevice(platform, panel.Label29, OpenMode::modeImageOpen); },
        "file opened success.",
        [&] {
            run = RestImage(platform, messages, view, handles, panel, drive, *volume, state,
                            mainVolumeHandle);
        });
    endRun(view);
    return run;
}

}  // namespace sectorama
