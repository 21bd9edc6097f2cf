#include "diskcopy/disk_copy.h"

#include "device/device_paths.h"
#include "device/open_for_operation.h"
#include "diskcopy/copy_panel.h"
#include "imaging/text_count.h"
#include "imaging/transfer_configs.h"

namespace sectorama {

namespace {

bool openDisk(Platform& platform, Messages& messages, OperationView& view, HandlePtr& field,
              const std::string& number, const char* status, OpenMode mode) {
    view.status(status);
    const std::string path = diskPath(number);
    return openForOperation(platform, messages, view, field, path, path, mode);
}

}  // namespace

OperationRun runDiskCopy(Platform& platform, Messages& messages, OperationView& view, DiskCopyHandles& handles,
                         const DiskCopyPanel& panel, std::string& diskcopied) {
    CloseOnReturn closer(handles.sourceHandle, handles.targetHandle);
    OperationRun run;
    // The lists stay editable while this window is open: a disk is never copied onto itself,
    // whatever they say by now.
    if (panel.Phsource == panel.Phdestination) {
        messages.show(kCopySameDisk, MsgIcon::Error);
        return run;
    }
    view.setProgress(0);
    view.setRunning(true);
    if (!openDisk(platform, messages, view, handles.sourceHandle, panel.Phsource,
                  "Trying to open source drive ... ", OpenMode::modeRead) ||
        !openDisk(platform, messages, view, handles.targetHandle, panel.Phdestination,
                  "Trying to open destination drive ... ", OpenMode::modeWrite)) {
        view.setRunning(false);
        run.end = RunEnd::CloseWindow;
        return run;
    }
    const TransferResult result = runTransfer(diskCopyConfig(), countFromText(panel.source.tot),
                                              handles.sourceHandle, handles.targetHandle, view, messages);
    run.transfer = result;
    endRun(view);
    diskcopied = "y";
    reportTransferErrors(result, true, messages);
    return run;
}

}  // namespace sectorama
