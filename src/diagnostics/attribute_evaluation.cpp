// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/attribute_evaluation.h"

#include <string>

#include "diagnostics/attribute_names.h"
#include "diagnostics/smart_texts.h"

namespace sectorama {

namespace {

// These are the attribute IDs whose raw values are copied into the evaluation; all other IDs are
// only judged.
constexpr uint8_t kReallocatedSectors = 5;
constexpr uint8_t kTemperature = 194;
constexpr uint8_t kPendingSectors = 197;

void takeRawValues(const AttributeEntry& entry, AttributeEvaluation& out) {
    switch (entry.id) {
        case kTemperature:
            // Only the low byte of the raw value becomes the temperature. Example: a raw value of
            // 0x2A0028 gives 0x28, which is 40.
            out.temperatureCelsius = static_cast<uint8_t>(entry.raw & 0xFF);
            break;
        case kReallocatedSectors:
            out.reallocatedSectors = entry.raw;
            break;
        case kPendingSectors:
            out.pendingSectors = entry.raw;
            break;
        default:
            break;
    }
}

AttributeStatus statusOf(const AttributeEntry& entry, std::optional<uint8_t> threshold,
                         AttributeHistory& history) {
    // The threshold check comes first and includes equality: a value of 36 against a threshold of
    // 36 is critical. Without a threshold entry, only the comparison with the history decides.
    if (threshold && entry.value <= *threshold) return AttributeStatus::Critical;
    // Compared as text: the history holds text, and a missing value is empty text.
    return history.lastValue(entry.id) == std::to_string(entry.value) ? AttributeStatus::Ok
                                                                      : AttributeStatus::Changed;
}

}  // namespace

// ID 0 returns nullopt at once, so an empty threshold entry can never match an attribute.
std::optional<uint8_t> thresholdOf(uint8_t id, const ThresholdTable& thresholds) {
    if (id == 0) return std::nullopt;
    for (const ThresholdEntry& t : thresholds) {
        if (t.id == id) return t.threshold;
    }
    return std::nullopt;
}

AttributeEvaluation evaluateAttributes(const AttributeTable& attributes,
                                       const ThresholdTable& thresholds, AttributeHistory& history,
                                       Messages& messages) {
    AttributeEvaluation out;
    // Each changed or critical row overwrites the notification, so the last such row wins. A
    // Changed row after a Critical one lowers the result back to Warning.
    for (const AttributeEntry& entry : attributes) {
        if (entry.id == 0) continue;
        takeRawValues(entry, out);
        AttributeRow row{entry, thresholdOf(entry.id, thresholds), AttributeStatus::Ok};
        row.status = statusOf(entry, row.threshold, history);
        out.rows.push_back(row);
        if (row.status == AttributeStatus::Critical) {
            out.notification = Notification::Critical;
            // The message box is shown inside the loop, before later attributes are judged. An ID
            // without a name gets no box, but it still makes the notification critical.
            if (const auto name = attributeName(entry.id))
                messages.show(criticalAttributeText(*name), MsgIcon::Error);
        } else if (row.status == AttributeStatus::Changed) {
            out.notification = Notification::Warning;
        }
        // The value is stored after judging, so statusOf compared the row with the previous query.
        // Storing it first would make every row that is not critical come out Ok.
        history.remember(entry.id, std::to_string(entry.value));
    }
    return out;
}

}  // namespace sectorama
