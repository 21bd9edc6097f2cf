// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes of the windowed program.
#pragma once

#include <QPointer>
#include <QWidget>

#include "views/messages.h"

namespace sectorama::ui {

class QtMessages final : public Messages {
  public:
    // Boxes are centred on the parent while it is visible.
    explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    MsgAnswer show(const std::string& text, MsgIcon icon, const std::string& title = {},
                   MsgButtons buttons = MsgButtons::Ok) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace sectorama::ui
