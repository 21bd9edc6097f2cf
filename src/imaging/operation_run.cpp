/*
 * Holds the run steps the image windows share: opening the image by path and mode around the copy,
 * closing the volume afterwards, and returning the view to idle.
 */
#include "imaging/operation_run.h"

#include "device/open_for_operation.h"

namespace sectorama {

void openImageAndCopy(Platform& platform, Messages& messages, OperationView& view, ImageHandles& handles,
                      const std::string& file, OpenMode mode, const char* openedLine,
                      const std::function<void()>& copy) {
    view.log("Opening image file: " + file + " ...");
    if (!file.empty()) {
        OpenResult image = openDevice(platform, file, mode);
        if (!image.ok()) {
            messages.show(openFailureText(image, kErrorOpeningFile), MsgIcon::Error);
        } else {
            handles.imageHandle = std::move(image.handle);
            if (*openedLine != '\0') view.log(openedLine);
            copy();
        }
    }
    closeField(handles.volumeHandle);
}

void endRun(OperationView& view) {
    // The abort request is cleared before running is set to false, so the next run does not start
    // with this run's abort.
    view.clearAbort();
    view.setRunning(false);
    view.status("Ready.");
}

}  // namespace sectorama
