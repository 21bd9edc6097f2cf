// SPDX-License-Identifier: GPL-3.0-or-later
// The attribute log of an NVMe drive, beside the ATA drives' logs in the same folder: one file per
// drive, "MODEL-SERIAL.nvme.csv" (model and serial as in the ATA logs' names); one line per query,
// "yyyy-mm-dd HH:MM:SS;" (UTC) and then, per field of the health log page, a tab and "key;value;":
// the field's key as nvmeFields gives it ("data_units_read", "temperature_kelvin") and its value
// as the page holds it, in exact decimal (up to 128 bits; temperatures in Kelvin). The ATA log's
// reader skips such lines, and this one skips the ATA lines.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/nvme_evaluation.h"
#include "diagnostics/smart_records.h"
#include "platform/platform.h"

namespace sectorama {

// Empty when the drive reports neither model nor serial.
std::string nvmeLogFileName(const DriveIdentity& identity);

// One line, newline included.
std::string nvmeLogLine(std::chrono::sys_seconds when, const std::vector<NvmeField>& fields);

// False when nothing was written: no folder, no name, or the file could not be written.
bool appendNvmeLog(Platform& platform, const std::string& folder, const DriveIdentity& identity,
                   const std::vector<NvmeField>& fields, std::chrono::sys_seconds when);

struct LoggedNvmeValue {
    std::string key;
    Uint128 value;
    bool operator==(const LoggedNvmeValue&) const = default;
};

struct LoggedNvmeQuery {
    std::string when;  // as written
    std::vector<LoggedNvmeValue> values;
};

// nullopt for a line that is not in the layout.
std::optional<LoggedNvmeQuery> parseNvmeLogLine(std::string_view line);

// One field over time, for a plot or a table: its key, its shown name, and every query's value
// in the order of the log.
struct NvmeSeries {
    std::string key;
    std::string name;  // nvmeFieldName(key), or the key itself for a key this version does not know
    struct Point {
        std::string when;
        Uint128 value;
    };
    std::vector<Point> points;
};

// Every field the drive's log holds, in the order each first appears; nullopt when there is no
// log (no folder, no name, no file).
// Hands every query of the drive's log to `take`, in the log's order. False when there is no log
// or it cannot be opened.
bool readNvmeLogQueries(Platform& platform, const std::string& folder,
                        const DriveIdentity& identity,
                        const std::function<void(const LoggedNvmeQuery&)>& take);

std::optional<std::vector<NvmeSeries>> readNvmeHistory(Platform& platform,
                                                       const std::string& folder,
                                                       const DriveIdentity& identity);

}  // namespace sectorama
