// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/smart_texts.h"

#include "diagnostics/attribute_names.h"

namespace sectorama {

// Any id the name table lacks, including 0, reads as kUnknownAttribute.
std::string attributeNameText(uint8_t id) {
    return std::string(attributeName(id).value_or(kUnknownAttribute));
}

// The trailing return serves only a value outside the three enumerators and gives an empty view.
std::string_view statusText(AttributeStatus status) {
    switch (status) {
        case AttributeStatus::Ok:
            return "OK";
        case AttributeStatus::Changed:
            return "Changed!";
        case AttributeStatus::Critical:
            return "Critical!";
    }
    return {};
}

// Numbered from 1 because the panel subtracts 1 to index its three row pictures; 0 stands for a
// value outside the enumerators.
int statusPicture(AttributeStatus status) {
    switch (status) {
        case AttributeStatus::Ok:
            return 1;
        case AttributeStatus::Changed:
            return 2;
        case AttributeStatus::Critical:
            return 3;
    }
    return 0;
}

// The threshold column stays empty when the row has no threshold; an attribute with id 5 and value
// 100 gives "5" and "100".
std::array<std::string, 8> attributeColumns(const AttributeRow& row) {
    return {"",
            std::to_string(row.entry.id),
            attributeNameText(row.entry.id),
            std::to_string(row.entry.value),
            std::to_string(row.entry.worst),
            row.threshold ? std::to_string(*row.threshold) : std::string(),
            std::string(statusText(row.status)),
            row.warranty() ? "yes" : ""};
}

std::string_view notificationMessage(Notification notification) {
    switch (notification) {
        case Notification::Ok:
            return "No news is good news ...";
        case Notification::Warning:
            return "Info: One or more attribute changes detected ...";
        case Notification::Critical:
            return "Critical: One or more attributes are below threshold!";
    }
    return {};
}

// Precedence runs: an NVMe verdict's own words, then a bridge that passes nothing, then the
// badge's line, then the reason there is no badge. An NVMe drive without a health log falls
// through to the later cases.
std::string_view statusMessage(const SmartStatus& status) {
    if (status.nvmeVerdict) return status.nvmeVerdict->message;
    if (status.query.end == SmartQueryEnd::BridgePassesNothing) return kBridgePassesNothing;
    if (const std::optional<Notification> badge = status.badge())
        return notificationMessage(*badge);
    return status.verdict() == SmartVerdict::Unvalidated ? kSmartDataUnvalidated : kNoSmartData;
}

// The object names must equal those of the panel's three badge labels, since the panel picks the
// visible badge by comparing object names.
Badge badgeOf(Notification notification) {
    switch (notification) {
        case Notification::Ok:
            return {"lblok", "ok", {0, 192, 0}};
        case Notification::Warning:
            return {"lblwarn", "@", {255, 128, 0}};
        case Notification::Critical:
            return {"lblbad", "!", {255, 0, 0}};
    }
    return {};
}

// 41 gives "41 °C", with the degree sign written as a UTF-8 escape.
std::string temperatureText(uint8_t celsius) {
    return std::to_string(celsius) + " \u00B0C";
}

// The \r\n splits the box into two lines: the finding, then the demand.
std::string criticalAttributeText(std::string_view name) {
    return std::string(name) + " attribute is below threshold!\r\nImmediate action is required!";
}

}  // namespace sectorama
