// SPDX-License-Identifier: GPL-3.0-or-later
// The system's Open dialog for the windowed program.
#pragma once

#include <QPointer>
#include <QWidget>

#include "shell/file_dialogs.h"

namespace sectorama::ui {

class QtFileDialogs final : public FileDialogs {
  public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    std::string openFile(const OpenFileRequest& request) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace sectorama::ui
