// SPDX-License-Identifier: GPL-3.0-or-later
// What a panel's handlers and the windows beside the main window ask of it: its services, the
// windows it keeps, the program's end and the panel switches. frmMain implements it; panels and
// windows hold a MainHost and the panel they belong to, never frmMain itself.
#pragma once

#include <QWidget>
#include <functional>
#include <span>

#include "diagnostics/smart_queries.h"
#include "fsanalysis/fs_details.h"
#include "platform/platform.h"
#include "shell/file_dialogs.h"
#include "shell/navigation_steps.h"
#include "shell/ui/window_slots.h"
#include "views/messages.h"
#include "worker/tasks.h"

namespace sectorama::ui {

class MainHost {
  public:
    virtual Platform& platform() = 0;
    virtual Messages& messages() = 0;
    virtual FileDialogs& fileDialogs() = 0;
    // Where the operation windows' runs go: this process or the root worker.
    virtual Tasks& tasks() = 0;
    // The S.M.A.R.T. queries of the main window and the windows beside it: one at a time.
    virtual SmartQueries& smartQueries() = 0;
    // The details list of the last boot-sector decoding, which FSDetails shows.
    virtual DetailRows& detailRows() = 0;
    // True once a disk copy ran in this program; it outlives the disk copy window.
    virtual bool diskCopied() const = 0;
    virtual void setDiskCopied() = 0;

    // The main window itself: the parent of the windows beside it and the context of the
    // connections its handlers make.
    virtual QWidget& widget() = 0;
    virtual WindowSlots& windows() = 0;
    // Loads the window of a slot if needed and shows it without blocking; nullptr when nobody
    // builds that window.
    virtual QWidget* showWindow(WindowSlot slot) = 0;

    virtual Panel visiblePanel() const = 0;
    // A panel switch or reset given as its steps. False when a disk list ended the program.
    virtual bool runSteps(std::span<const NavStep> steps, Panel target) = 0;
    // One reset step (ClearCreate, ClearRestImg...), as a window that closes asks for it.
    void runStep(NavStep step) { runSteps(std::span(&step, 1), Panel::None); }

    // Ends the program at once, as the system does: exit code 1 after a fatal failure, 0 after a
    // restart.
    virtual void endProgram(int exitCode) = 0;

    // Runs a handler of the main window's controls so that what it throws ends there, its text
    // shown in an error box.
    virtual void handle(const std::function<void()>& handler) = 0;
    template <typename Handler>
    auto caught(Handler handler) {
        return [this, handler] { handle(handler); };
    }

  protected:
    ~MainHost() = default;
};

}  // namespace sectorama::ui
