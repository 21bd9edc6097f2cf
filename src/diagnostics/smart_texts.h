// SPDX-License-Identifier: GPL-3.0-or-later
// The texts and marks the diagnostics panel shows for a S.M.A.R.T. query, each from one function,
// so that the window and the command line show the same.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/attribute_evaluation.h"
#include "diagnostics/smart_status.h"
#include "views/rgb.h"

namespace sectorama {

inline constexpr std::string_view kUnknownAttribute = "Unknown Attribute";
inline constexpr std::string_view kSelectDiskFirst = "Please select a physical disk first!";
inline constexpr std::string_view kSmartDataUnvalidated =
    "The drive's S.M.A.R.T. data could not be validated (checksum)";
inline constexpr std::string_view kNoSmartData = "no S.M.A.R.T. data";
inline constexpr std::string_view kBridgePassesNothing =
    "The USB bridge of this drive passes no S.M.A.R.T. commands.";

// The attribute's name, or "Unknown Attribute".
std::string attributeNameText(uint8_t id);

// "OK", "Changed!", "Critical!".
std::string_view statusText(AttributeStatus status);
// The row's picture in the list's three-picture list, from 1: OK, Changed!, Critical!.
int statusPicture(AttributeStatus status);

// The eight columns of an attribute's row: the untitled icon column (always empty), ID,
// Attribute, Value, Worst, Threshold (empty without a threshold), Status, Warranty ("yes" for a
// pre-failure attribute, else empty). Numbers in decimal without leading zeros.
std::array<std::string, 8> attributeColumns(const AttributeRow& row);

// The line under the badge.
std::string_view notificationMessage(Notification notification);
// The line a query leaves there: its notification's (an NVMe drive's verdict in its own words),
// or why the drive has no badge.
std::string_view statusMessage(const SmartStatus& status);

// The one badge of the three that a notification shows: its object name, caption and ground;
// all three write in kBadgeTextColour.
struct Badge {
    std::string_view objectName;
    std::string_view caption;
    Rgb ground;
};
inline constexpr Rgb kBadgeTextColour{255, 255, 192};
Badge badgeOf(Notification notification);

// "41 °C": the temperature as the panel and the task list show it.
std::string temperatureText(uint8_t celsius);

// The error message box of a named critical attribute.
std::string criticalAttributeText(std::string_view name);

}  // namespace sectorama
