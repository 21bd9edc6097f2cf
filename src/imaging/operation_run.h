// What the operation windows' runs share: their handle fields and how a run ends.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "device/open_modes.h"
#include "imaging/transfer_engine.h"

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

// How an operation window's run ended: back to idle ("Ready."), or the window must close because
// a device could not be opened (its handles are closed already).
enum class RunEnd { Ready, CloseWindow };

struct OperationRun {
    RunEnd end = RunEnd::Ready;
    std::optional<TransferResult> transfer;  // when the copy ran
    bool failed = false;            // the run could not finish its work (a message said why)
    bool restartRequested = false;  // restore only: the size adjustment asks for a restart
};

// The image windows' steps after the volume is open: log the file's name, open it with
// `openImage` into imageHandle and run `copy`, or show the file error; then close the volume.
// `openedLine` is logged after a successful open when not empty. An empty name copies nothing.
void openImageAndCopy(Messages& messages, OperationView& view, ImageHandles& handles,
                      const std::string& file, const std::function<OpenResult()>& openImage,
                      const char* openedLine, const std::function<void()>& copy);

// The end of every run: the abort field emptied, the buttons back, "Ready.".
void endRun(OperationView& view);

}  // namespace sectorama
