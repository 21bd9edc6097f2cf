// SPDX-License-Identifier: GPL-3.0-or-later
// What the operation commands share: the exit status of a run and the confirmation before a
// device is overwritten.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/cli.h"
#include "platform/platform.h"
#include "transfer/operation_run.h"
#include "views/messages.h"

namespace sectorama::cli {

// 0 when every block was read and written; 3 when blocks were not read or not written, the run
// was aborted before its end, or a restored image did not match its checksum; 1 when it could
// not start or not finish its work.
inline int exitStatusOf(const OperationRun& run) {
    if (run.end == RunEnd::CloseWindow || !run.transfer || run.failed ||
        !run.transfer->failure.empty())
        return kExitFailure;
    const bool whole = run.transfer->clean() && !run.transfer->aborted && !run.checksumMismatch;
    return whole ? kExitOk : kExitDataErrors;
}

// Asks before an existing image file is replaced by a new one; --yes answers OK, no terminal
// answers Cancel.
inline bool confirmReplace(Messages& messages, const std::string& file) {
    return messages.show(file + " exists and will be replaced by the new image.", MsgIcon::Warning,
                         {}, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

// A run asked for a restart (the NTFS size adjustment could not finish its work). A script's host
// is restarted only when it said so (--reboot); otherwise the request is only reported.
void requestRestart(Platform& platform, std::ostream& err, bool reboot);

// Asks before `target` is overwritten; --yes answers OK, no terminal answers Cancel.
inline bool confirmOverwrite(Messages& messages, const std::string& target,
                             const std::string& source) {
    return messages.show("Everything on " + target + " will be overwritten with " + source + ".",
                         MsgIcon::Warning, {}, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

}  // namespace sectorama::cli
