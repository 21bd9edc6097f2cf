// SPDX-License-Identifier: GPL-3.0-or-later
// The restore window's run: open and lock the destination volume, open the image file, and the
// copy itself, with the NTFS size adjustment at its end.
#pragma once

#include "imaging/restore_choice.h"
#include "transfer/operation_run.h"

namespace sectorama {

// A click of "&Restore image file". The destination is the volume the plan's drive was resolved to
// when it was chosen; the run reads the rest of the plan when it needs it (the window keeps it
// current: the main window stays usable during a run). Its handles are its own and closed when it
// returns. restartRequested: the user was told that the computer restarts; the front end asks the
// system for it (the command line only when told to). An image with a checksum beside it
// (FILE.sha256) is checked as it is read: a mismatch is logged and shown after the copy. An NTFS
// image onto a larger partition is enlarged to fill it, unless the run was aborted.
inline constexpr const char* kImageChecksumMismatch =
    "The image file does not match its checksum: the restored volume may be damaged";

OperationRun restoreImage(Platform& platform, Messages& messages, OperationView& view,
                          const RestorePlan& plan);

}  // namespace sectorama
