// SPDX-License-Identifier: GPL-3.0-or-later
// The disk copy window's run: open and lock both disks and copy the source's total sectors block
// by block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diskcopy/copy_choice.h"
#include "rescue/run_map.h"
#include "transfer/operation_run.h"

namespace sectorama {

struct CopyPlan {
    std::string sourceNumber;  // the disk numbers as the lists show them
    std::string destinationNumber;
    // The disks the numbers named when their values were fetched; nullopt: the run resolves the
    // number at its start.
    std::optional<DeviceIdentity> source;
    std::optional<DeviceIdentity> destination;
    int64_t sectors = 0;  // the source's total sectors as the panel shows them
};

// The plan of the panel's choice: the identities of the facts fetched for the numbers the lists
// still show, and the source's total (0 when its field is empty).
CopyPlan copyPlan(const DiskCopyChoice& choice);

// A click of "Copy entire Disk". The run's handles are its own and closed when it returns; a
// transfer in the result means both disks were opened and copied. The copy's rescue map of the
// source goes where `map` asks, else to the platform's map folder, named after the source disk.
OperationRun copyDisk(Platform& platform, Messages& messages, OperationView& view,
                      const CopyPlan& plan, const MapRequest& map = {});

}  // namespace sectorama
