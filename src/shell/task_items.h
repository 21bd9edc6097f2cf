// The six fixed items of the home panel's task list and what a click on each starts.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "shell/panel.h"

namespace sectorama {

enum class TaskActionKind {
    ShowPanel,        // the panel's show, as its toolbar button
    ShowDiagnostics,  // the task list's own diagnostics show
    OpenHelp,         // the help page of the visible panel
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

// The action of a clicked item whose text is one of the fixed items; nullopt otherwise.
std::optional<TaskAction> fixedTaskAction(std::string_view itemText);

}  // namespace sectorama
