// SPDX-License-Identifier: GPL-3.0-or-later
// Small windows for the tests of the window bases: they record their close handling.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/ui/operation_window.h"
#include "shell/ui/tool_window.h"
#include "support/scripted_views.h"

namespace sectorama::test {

class RecordingToolWindow final : public ui::ToolWindow {
  public:
    RecordingToolWindow(QWidget* owner, const QString& name, std::vector<std::string>& closed)
        : ToolWindow(owner, name, name + " title", QSize(467, 285)), closed_(closed) {}

  protected:
    void closing() override { closed_.push_back(objectName().toStdString()); }

  private:
    std::vector<std::string>& closed_;
};

// Built before the window, so that the window can show its boxes there.
struct WindowMessages {
    ScriptedMessages messages;
};

// An operation window whose run is the test's body; its boxes go to `messages`.
class ScriptedOperationWindow final : public WindowMessages, public ui::OperationWindow {
  public:
    explicit ScriptedOperationWindow(QWidget* owner, QSize size = QSize(467, 285),
                                     const QString& name = "CreateImage")
        : OperationWindow(owner,
                          {name, "Create Image File", size, "Command2", "&Create Image File",
                           "txtLog", "txtAbort"},
                          messages) {}

    std::function<void(ScriptedOperationWindow&)> body;
    int closings = 0;
    int exits = 0;
    int handleClosings = 0;

  protected:
    void runOperation() override {
        if (body) body(*this);
    }
    void closing() override { ++closings; }
    void exiting() override { ++exits; }
    void closeHandles() override { ++handleClosings; }
};

}  // namespace sectorama::test
