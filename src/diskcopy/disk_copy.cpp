#include "diskcopy/disk_copy.h"

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "diskcopy/copy_panel.h"
#include "transfer/text_count.h"
#include "transfer/transfer_configs.h"

namespace sectorama {

namespace {

// The panel's checks, repeated on what the run is about to use: the lists stay editable after the
// panel judged them, and a number can name another disk by now.
bool pairStillFits(Messages& messages, const DeviceIdentity& source, const DeviceIdentity& target,
                   int64_t sectors) {
    const char* refusal = source.sameDevice(target)                            ? kCopySameDisk
                          : sectors > static_cast<int64_t>(target.sectorCount) ? kCopyTooLarge
                                                                               : nullptr;
    if (refusal != nullptr) messages.show(refusal, MsgIcon::Error);
    return refusal == nullptr;
}

OpenOutcome openDisk(Platform& platform, Messages& messages, OperationView& view, HandlePtr& field,
                     const std::optional<DeviceIdentity>& disk, const std::string& number,
                     const char* status, OpenMode mode) {
    view.status(status);
    if (!disk) {
        messages.show(kErrorOpeningDrive, MsgIcon::Error);
        return OpenOutcome::Failed;
    }
    return openForOperation(platform, messages, view, field, *disk, diskPath(number), mode);
}

}  // namespace

OperationRun runDiskCopy(Platform& platform, Messages& messages, OperationView& view,
                         DiskCopyHandles& handles, const DiskCopyPanel& panel,
                         std::string& diskcopied) {
    CloseOnReturn closer(handles.sourceHandle, handles.targetHandle);
    OperationRun run;
    // The lists stay editable while this window is open: a disk is never copied onto itself,
    // whatever they say by now.
    if (panel.Phsource == panel.Phdestination) {
        messages.show(kCopySameDisk, MsgIcon::Error);
        return run;
    }
    // Resolved once: both opens, and everything after them, reach these two disks.
    const std::optional<DeviceIdentity> source = platform.identify(diskPath(panel.Phsource));
    const std::optional<DeviceIdentity> target = platform.identify(diskPath(panel.Phdestination));
    const int64_t sectors = countFromText(panel.source.tot);
    if (source && target && !pairStillFits(messages, *source, *target, sectors)) return run;
    view.setProgress(0);
    view.setRunning(true);
    OpenOutcome opened =
        openDisk(platform, messages, view, handles.sourceHandle, source, panel.Phsource,
                 "Trying to open source drive ... ", OpenMode::modeRead);
    if (opened == OpenOutcome::Opened)
        opened =
            openDisk(platform, messages, view, handles.targetHandle, target, panel.Phdestination,
                     "Trying to open destination drive ... ", OpenMode::modeWrite);
    if (opened == OpenOutcome::Refused) {
        closeField(handles.sourceHandle);
        endRun(view);
        return run;
    }
    if (opened == OpenOutcome::Failed) {
        view.setRunning(false);
        run.end = RunEnd::CloseWindow;
        return run;
    }
    const TransferResult result =
        runTransfer(diskCopyConfig(), planTransfer(sectors), *handles.sourceHandle,
                    *handles.targetHandle, view, messages);
    run.transfer = result;
    endRun(view);
    diskcopied = "y";
    reportTransferErrors(result, true, messages);
    return run;
}

}  // namespace sectorama
