// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes of a panel handler whose core step works on a copy of the panel's fields: before
// each box the copy is written to the controls, so that the box appears over the values it speaks
// of, as it does where the controls themselves are the fields.
#pragma once

#include <functional>
#include <utility>

#include "views/messages.h"

namespace sectorama::ui {

class FieldsFirstMessages final : public Messages {
  public:
    // showFields: writes the handler's fields to the controls. Neither is owned.
    FieldsFirstMessages(Messages& boxes, std::function<void()> showFields)
        : boxes_(boxes), showFields_(std::move(showFields)) {}

    MsgAnswer show(const std::string& text, MsgIcon icon, const std::string& title,
                   MsgButtons buttons) override {
        showFields_();
        return boxes_.show(text, icon, title, buttons);
    }

  private:
    Messages& boxes_;
    std::function<void()> showFields_;
};

}  // namespace sectorama::ui
