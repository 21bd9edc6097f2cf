// SPDX-License-Identifier: GPL-3.0-or-later
// How an operation's run ends, whichever front end shows it.
#pragma once

#include <optional>
#include <vector>

#include "damage/damage_listing.h"
#include "transfer/transfer_engine.h"

namespace sectorama {

// How an operation window's run ended: back to idle ("Ready."), or the window must close because
// a device could not be opened (its handles are closed already).
enum class RunEnd { Ready, CloseWindow };

struct OperationRun {
    RunEnd end = RunEnd::Ready;
    std::optional<TransferResult> transfer;  // when the copy ran
    bool failed = false;            // the run could not finish its work (a message said why)
    bool restartRequested = false;  // restore only: the size adjustment asks for a restart
    // restore only: what was read of the image does not match the checksum recorded beside it
    bool checksumMismatch = false;
    // Image creation and disk copy: the files and folders on the sectors the run could not read,
    // per FAT or NTFS volume; empty when every sector was read or the run was aborted.
    std::vector<VolumeDamage> damage;
};

// The end of every run: the abort field emptied, the buttons back, "Ready.".
void endRun(OperationView& view);

}  // namespace sectorama
