// SPDX-License-Identifier: GPL-3.0-or-later
// The items of the home panel's task list: six fixed ones that start the program's tasks, and
// three per disk (its quick test, its S.M.A.R.T. status and its temperature); what a click on
// each starts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/attribute_evaluation.h"
#include "shell/panel.h"

namespace sectorama {

enum class TaskActionKind {
    ShowPanel,        // the panel's show, as its toolbar button
    ShowDiagnostics,  // the task list's own diagnostics show
    OpenHelp,         // the help page of the visible panel
    QuickTest,        // the quick test of the item's disk
    DriveStatus,      // the S.M.A.R.T. page of the item's disk
};

struct TaskAction {
    TaskActionKind kind;
    Panel panel = Panel::None;  // ShowPanel only
    bool operator==(const TaskAction&) const = default;
};

struct FixedTaskItem {
    const char* text;
    int picture;  // number in the task list's picture list, from 1
    TaskAction action;
};

inline constexpr std::array<FixedTaskItem, 6> kFixedTaskItems{{
    {"Create Image File", 1, {TaskActionKind::ShowPanel, Panel::Create}},
    {"Restore Image File", 2, {TaskActionKind::ShowPanel, Panel::Restore}},
    {"Copy Disk to Disk", 3, {TaskActionKind::ShowPanel, Panel::DiskCopy}},
    {"Mount Image File", 4, {TaskActionKind::ShowPanel, Panel::Mount}},
    {"Disk Diagnostics", 5, {TaskActionKind::ShowDiagnostics}},
    {"Online Help File", 6, {TaskActionKind::OpenHelp}},
}};

// The pictures of the disk items.
inline constexpr int kQuickTestPicture = 9;
inline constexpr int kTemperaturePicture = 13;

// A disk's three items are each inserted at this 1-based position, which moves the item there
// and every later one back: the temperatures end up in disk order after the fixed items, the
// status and quick test pairs after them from the last disk down.
int diskItemPosition(int diskNumber);

std::string quickTestItemText(int diskNumber);
std::string statusItemText(int diskNumber);
// With the lines that say which failure counts rose at the drive's last query, one a line under
// "Status Drive n".
std::string statusItemText(int diskNumber, const std::vector<std::string>& rises);
// "Temp Drive n " and the temperature text, which is empty when the disk reported none.
std::string temperatureItemText(int diskNumber, std::string_view temperature);

// The status item's picture: the traffic light of the drive's state (11 ok, 10 warning,
// 12 critical); none when the disk gave no S.M.A.R.T. data or none that could be validated.
std::optional<int> statusItemPicture(std::optional<Notification> notification);

struct TaskClick {
    TaskAction action;
    // QuickTest and DriveStatus: the text after the item's prefix up to the end of its first
    // line, which names the disk.
    std::string diskText;
};

// What a click on an item with this text starts: the fixed items by their whole text, the disk
// items by their prefix; nullopt for anything else (the temperature items).
std::optional<TaskClick> taskClick(std::string_view itemText);

}  // namespace sectorama
