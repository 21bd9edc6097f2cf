// The handle fields of the image windows' runs and the steps they share.
#pragma once

#include <functional>
#include <string>

#include "device/open_modes.h"
#include "transfer/operation_run.h"

namespace sectorama {

// Closes two handle fields, first `a`, whichever way a run returns, so no lock outlives it.
class CloseOnReturn {
  public:
    CloseOnReturn(HandlePtr& a, HandlePtr& b) : a_(a), b_(b) {}
    ~CloseOnReturn() {
        closeField(a_);
        closeField(b_);
    }
    CloseOnReturn(const CloseOnReturn&) = delete;
    CloseOnReturn& operator=(const CloseOnReturn&) = delete;

  private:
    HandlePtr& a_;
    HandlePtr& b_;
};

// The handle fields of CreateImage (volume = source) and RestoreImage (volume = destination).
struct ImageHandles {
    HandlePtr volumeHandle;
    HandlePtr imageHandle;
};

// The image windows' steps after the volume is open: log the file's name, open it with
// `openImage` into imageHandle and run `copy`, or show the file error; then close the volume.
// `openedLine` is logged after a successful open when not empty. An empty name copies nothing.
void openImageAndCopy(Messages& messages, OperationView& view, ImageHandles& handles,
                      const std::string& file, const std::function<OpenResult()>& openImage,
                      const char* openedLine, const std::function<void()>& copy);

}  // namespace sectorama
