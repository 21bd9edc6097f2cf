/*
 * Holds the image windows' shared step once the volume is open: it logs the file name, opens the
 * image through the caller's function, runs the copy, and closes the volume on every path.
 */
#include "imaging/image_handles.h"

#include "device/open_for_operation.h"

namespace sectorama {

void openImageAndCopy(Messages& messages, OperationView& view, ImageHandles& handles,
                      const std::string& file, const std::function<OpenResult()>& openImage,
                      const char* openedLine, const std::function<void()>& copy) {
    view.log("Opening image file: " + file + " ...");
    if (!file.empty()) {
        OpenResult image = openImage();
        if (!image.ok()) {
            messages.show(openFailureText(image, kErrorOpeningFile), MsgIcon::Error);
        } else {
            handles.imageHandle = std::move(image.handle);
            if (*openedLine != '\0') view.log(openedLine);
            copy();
        }
    }
    // This line is reached on every path, including an empty name and a failed open; imageHandle
    // is not closed here.
    closeField(handles.volumeHandle);
}

}  // namespace sectorama
