// SPDX-License-Identifier: GPL-3.0-or-later
// The S.M.A.R.T. status of one disk as the diagnostics panel and the command line show it: the
// query, the evaluation with its history, and the disk's size. Both front ends call this.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "diagnostics/attribute_evaluation.h"
#include "diagnostics/nvme_evaluation.h"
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
    // An NVMe drive's verdict, when its health log page was read.
    std::optional<NvmeVerdict> nvmeVerdict;
    bool logged = false;  // a line went to the drive's attribute log

    SmartVerdict verdict() const;
    // The badge the drive earns: none unless the query was evaluated.
    std::optional<Notification> badge() const;
};

// The device's part of a query: the S.M.A.R.T. commands and the disk's size. It touches nothing
// but the device, so it may run on another thread than the judging; on a failing drive each
// command may take its minute of timeout.
struct SmartReading {
    SmartQueryResult query;
    int64_t totalSectors = 0;  // 0 when the disk cannot be opened
};

SmartReading readSmart(Platform& platform, int diskNumber);

// Judges what was read from disk n: its attributes (critical ones are shown through `messages` as
// they are found), the values remembered for the disk number, and the query appended to the
// drive's attribute log with the time `now`. An attribute table that fails its checksum is neither
// judged nor remembered nor logged. An NVMe drive's health log is judged by its critical warning
// and its spare, and logged in the drive's NVMe attribute log.
SmartStatus judgeSmart(Platform& platform, Messages& messages, int diskNumber, SmartReading reading,
                       std::chrono::sys_seconds now);

// The time a query is logged with: now, to the second.
std::chrono::sys_seconds smartQueryTime();

// Reads and judges disk n on the caller's thread.
SmartStatus querySmartStatus(Platform& platform, Messages& messages, int diskNumber,
                             std::chrono::sys_seconds now);

}  // namespace sectorama
