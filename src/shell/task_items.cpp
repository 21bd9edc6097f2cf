#include "shell/task_items.h"

namespace sectorama {

std::optional<TaskAction> fixedTaskAction(std::string_view itemText) {
    for (const FixedTaskItem& item : kFixedTaskItems) {
        if (itemText == item.text) return item.action;
    }
    return std::nullopt;
}

}  // namespace sectorama
