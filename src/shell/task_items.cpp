// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/task_items.h"

namespace sectorama {

namespace {

// Each prefix ends in the blank that separates it from the disk number.
constexpr std::string_view kQuickTestPrefix = "Quick Test Drive ";
constexpr std::string_view kStatusPrefix = "Status Drive ";
constexpr std::string_view kTemperaturePrefix = "Temp Drive ";

// The items are told apart by their prefix without its last blank, as a click compares them;
// the disk text is what follows the whole prefix on the first line (a status item may say more
// below it).
std::optional<std::string> diskTextAfter(std::string_view text, std::string_view prefix) {
    // The check drops the prefix's last blank. So "Status Drive" alone matches with empty disk
    // text, and "Status Drive 2\nReallocated rose" gives "2".
    if (!text.starts_with(prefix.substr(0, prefix.size() - 1))) return std::nullopt;
    const std::string_view disk = text.size() > prefix.size() ? text.substr(prefix.size()) : "";
    return std::string(disk.substr(0, disk.find('\n')));
}

}  // namespace

int diskItemPosition(int diskNumber) {
    // Disk 0 goes to position 7, just after the six fixed items; disk 2 goes to position 9.
    return 7 + diskNumber;
}

std::string quickTestItemText(int diskNumber) {
    return std::string(kQuickTestPrefix) + std::to_string(diskNumber);
}

std::string statusItemText(int diskNumber) {
    return std::string(kStatusPrefix) + std::to_string(diskNumber);
}

std::string statusItemText(int diskNumber, const std::vector<std::string>& rises) {
    std::string text = statusItemText(diskNumber);
    // Each rise becomes its own line after a newline; an empty list gives the plain item text.
    for (const std::string& line : rises) text += "\n" + line;
    return text;
}

std::string temperatureItemText(int diskNumber, std::string_view temperature) {
    // An empty temperature still leaves the trailing blank: "Temp Drive 1 ".
    return std::string(kTemperaturePrefix) + std::to_string(diskNumber) + " " +
           std::string(temperature);
}

// No notification gives no picture. The final return is reached only for a value outside the three
// enumerators.
std::optional<int> statusItemPicture(std::optional<Notification> notification) {
    if (!notification) return std::nullopt;
    switch (*notification) {
        case Notification::Ok:
            return 11;
        case Notification::Warning:
            return 10;
        case Notification::Critical:
            return 12;
    }
    return std::nullopt;
}

std::optional<TaskClick> taskClick(std::string_view itemText) {
    // Fixed items are matched first by their whole text, then the quick-test and status prefixes
    // in turn. Temperature items match neither and give nullopt.
    for (const FixedTaskItem& item : kFixedTaskItems) {
        if (itemText == item.text) return TaskClick{item.action, {}};
    }
    if (auto disk = diskTextAfter(itemText, kQuickTestPrefix))
        return TaskClick{{TaskActionKind::QuickTest}, std::move(*disk)};
    if (auto disk = diskTextAfter(itemText, kStatusPrefix))
        return TaskClick{{TaskActionKind::DriveStatus}, std::move(*disk)};
    return std::nullopt;
}

}  // namespace sectorama
