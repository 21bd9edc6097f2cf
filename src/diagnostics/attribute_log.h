// SPDX-License-Identifier: GPL-3.0-or-later
// A log of every query per drive, in the layout smartd --attributelog writes, so that the tools
// that plot those logs read ours: one file per drive, "MODEL-SERIAL.ata.csv"; one line per query,
// "yyyy-mm-dd HH:MM:SS;" (UTC) and then, per attribute, a tab and "id;value;raw;", raw being the
// whole 48-bit number. Unlike the per-number history it follows the drive to any port.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/smart_records.h"
#include "platform/platform.h"

namespace sectorama {

// The drive's file name: model and serial without the blanks and zero characters they are
// padded with, inner blanks turned into '_' as smartd does, and anything that is not a letter,
// digit, '.', '_' or '-' turned into '_' too, so that a drive's text can never name another
// folder. Empty when the drive reports neither text.
std::string attributeLogFileName(const DriveIdentity& identity);

// "yyyy-mm-dd HH:MM:SS" in UTC.
std::string logTimeText(std::chrono::sys_seconds when);
// The time such a text names; nullopt for a text that is not one or names no real date.
std::optional<std::chrono::sys_seconds> parseLogTime(std::string_view text);

// One line, newline included; the table's empty entries are left out.
std::string attributeLogLine(std::chrono::sys_seconds when, const AttributeTable& attributes);

// Appends the line to the drive's file in `folder`. False when nothing was written: no folder,
// no name, no attributes, or the file could not be opened or written.
bool appendAttributeLog(Platform& platform, const std::string& folder,
                        const DriveIdentity& identity, const AttributeTable& attributes,
                        std::chrono::sys_seconds when);

struct LoggedAttribute {
    uint8_t id = 0;
    uint8_t value = 0;
    uint64_t raw = 0;
    bool operator==(const LoggedAttribute&) const = default;
};

struct LoggedQuery {
    std::string when;  // as written
    std::vector<LoggedAttribute> attributes;
};

// nullopt for a line that is not in the layout (it is then skipped).
std::optional<LoggedQuery> parseAttributeLogLine(std::string_view line);

// Reads the drive's log from `folder` through the platform and hands each query to `take`, in
// the file's order. False when the file cannot be opened; lines that are not in the layout, or
// longer than any line the layout allows, are skipped.
bool readAttributeLogQueries(Platform& platform, const std::string& folder,
                             const DriveIdentity& identity,
                             const std::function<void(const LoggedQuery&)>& take);

}  // namespace sectorama
