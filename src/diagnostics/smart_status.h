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

// What a query lets the program say about the drive: the evaluation's verdict; nothing, because
// a table failed its checksum and was refused; or nothing, because the drive gave no S.M.A.R.T.
// data at all.
enum class SmartVerdict { Evaluated, Unvalidated, NoData };

struct SmartStatus {
    int diskNumber = -1;
    SmartQueryResult query;
    // nullopt when the query ended early or the attribute table was refused: then there are no
    // rows, temperature or counts to show.
    std::optional<AttributeEvaluation> evaluation;
    // The disk's capacity in 512-byte sectors and its size text, whether or not the query came
    // through; 0 when the disk cannot be opened.
    int64_t totalSectors = 0;
    std::string sizeText;
    bool logged = false;  // a line went to the drive's attribute log

    SmartVerdict verdict() const;
    // The badge the drive earns: none unless the query was evaluated.
    std::optional<Notification> badge() const;
};

// Queries disk n, judges its attributes (critical ones are shown through `messages` as they are
// found), remembers the values for the disk number and appends the query to the drive's
// attribute log with the time `now`. An attribute table that fails its checksum is neither judged
// nor remembered nor logged.
SmartStatus querySmartStatus(Platform& platform, Messages& messages, int diskNumber,
                             std::chrono::sys_seconds now);

// The same for the disk the disk list's text names. Empty text warns "Please select a physical
// disk first!" and queries nothing (nullopt); a text that is no disk number names no disk.
std::optional<SmartStatus> querySmartStatus(Platform& platform, Messages& messages,
                                            std::string_view diskText,
                                            std::chrono::sys_seconds now);

}  // namespace sectorama
