// The S.M.A.R.T. status of one disk as the diagnostics panel and the command line show it: the
// query, the evaluation with its history, and the disk's size. Both front ends call this.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/attribute_evaluation.h"
#include "diagnostics/smart_query.h"
#include "platform/platform.h"
#include "views/messages.h"

namespace sectorama {

struct SmartStatus {
    int diskNumber = -1;
    SmartQueryResult query;
    // nullopt when the query ended early: the panel then keeps its badges, temperature and counts.
    std::optional<AttributeEvaluation> evaluation;
    // The disk's capacity in 512-byte sectors and its size text, whether or not the query came
    // through; 0 when the disk cannot be opened.
    int64_t totalSectors = 0;
    std::string sizeText;
    bool logged = false;  // a line went to the drive's attribute log
};

// Queries disk n, judges its attributes (critical ones are shown through `messages` as they are
// found), remembers the values for the disk number and appends the query to the drive's
// attribute log with the time `now`.
SmartStatus querySmartStatus(Platform& platform, Messages& messages, int diskNumber,
                             std::chrono::sys_seconds now);

// The same for the disk the disk list's text names. Empty text warns "Please select a physical
// disk first!" and queries nothing (nullopt); a text that is no disk number names no disk.
std::optional<SmartStatus> querySmartStatus(Platform& platform, Messages& messages,
                                            std::string_view diskText,
                                            std::chrono::sys_seconds now);

}  // namespace sectorama
