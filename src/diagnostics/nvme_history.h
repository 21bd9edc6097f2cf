// SPDX-License-Identifier: GPL-3.0-or-later
// An NVMe drive's log as the same history the ATA drives' logs give, so that the history window,
// the task list and `smart N --history` show it alike: each field of the health log a series
// keyed by its NVMe key, the composite temperature in °C as "temperature". Media and data
// integrity errors and error log entries are failure counts, whose rises are marked. Values past
// 64 bits are shown as the largest 64-bit one (`smart N --json` gives them exactly).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diagnostics/nvme_log.h"
#include "diagnostics/smart_history.h"

namespace sectorama {

SmartHistory buildNvmeHistory(const std::vector<LoggedNvmeQuery>& queries);

// The drive's NVMe log in `folder`; nullopt when there is none.
std::optional<SmartHistory> readNvmeSmartHistory(Platform& platform, const std::string& folder,
                                                 const DriveIdentity& identity);

}  // namespace sectorama
