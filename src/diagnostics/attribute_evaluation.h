// SPDX-License-Identifier: GPL-3.0-or-later
// Judging a drive's attribute table against its thresholds and against the values the previous
// query of the same disk number saw.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "diagnostics/attribute_history.h"
#include "diagnostics/smart_records.h"
#include "views/messages.h"

namespace sectorama {

enum class AttributeStatus { Ok, Changed, Critical };

// The drive's state as a whole: the last attribute in table order that was changed or critical
// decides it; Ok when none was.
enum class Notification { Ok, Warning, Critical };

struct AttributeRow {
    AttributeEntry entry;
    std::optional<uint8_t> threshold;  // nullopt: the threshold table has no entry for the ID
    AttributeStatus status = AttributeStatus::Ok;
    bool warranty() const { return (entry.flags & 1) != 0; }
    bool operator==(const AttributeRow&) const = default;
};

struct AttributeEvaluation {
    std::vector<AttributeRow> rows;  // the non-empty entries, in table order
    Notification notification = Notification::Ok;
    // From the attributes' raw values, when the table holds them: the temperature is the low
    // byte of attribute 194's; the reallocated (5) and pending (197) counts the whole 48 bits,
    // so that a count of 256 or more is never read modulo 256.
    std::optional<uint8_t> temperatureCelsius;
    std::optional<uint64_t> reallocatedSectors;
    std::optional<uint64_t> pendingSectors;
};

// Goes through the table in order. A value at or below its threshold is critical, and a named
// critical attribute gets an error message box, shown before the next attribute is judged;
// otherwise a value that differs from the remembered one (or has none) is changed. Every
// current value is then remembered, whatever its status. An attribute without a threshold
// entry is never critical.
AttributeEvaluation evaluateAttributes(const AttributeTable& attributes,
                                       const ThresholdTable& thresholds, AttributeHistory& history,
                                       Messages& messages);

// The first threshold entry with the attribute's ID; entries with ID 0 never match.
std::optional<uint8_t> thresholdOf(uint8_t id, const ThresholdTable& thresholds);

}  // namespace sectorama
