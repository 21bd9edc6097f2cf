// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: drawn frame, toolbar and six panels of which one is visible; it owns the state
// that the panels and the operation windows share, and the windows that live beside it.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <span>

#include "diagnostics/smart_queries.h"
#include "diskcopy/ui/disk_copy_panel.h"
#include "fsanalysis/fs_details.h"
#include "imaging/ui/create_panel.h"
#include "imaging/ui/restore_panel.h"
#include "mount/ui/mount_panel.h"
#include "platform/platform.h"
#include "shell/file_dialogs.h"
#include "shell/navigation_steps.h"
#include "shell/ui/main_host.h"
#include "shell/ui/main_panels.h"
#include "shell/ui/main_toolbar.h"
#include "shell/ui/window_slots.h"
#include "views/messages.h"
#include "worker/local_tasks.h"

class QListWidgetItem;

namespace sectorama::ui {

class frmMain final : public QWidget, public MainHost {
    Q_OBJECT

  public:
    // The services are not owned; they outlive the window.
    frmMain(Platform& platform, Messages& messages, FileDialogs& fileDialogs);
    ~frmMain() override;

    // The load: shown and painted first, then the frame, the restart button, the task list (which
    // may end the program) and the mount panel's lists.
    void startUp();

    Platform& platform() override { return platform_; }
    Messages& messages() override { return messages_; }
    // Where the operation windows' runs go: in this process on the platform until setTasks names
    // others (the worker); `tasks` is not owned and outlives the window.
    Tasks& tasks() override { return *tasks_; }
    void setTasks(Tasks& tasks) { tasks_ = &tasks; }
    FileDialogs& fileDialogs() override { return fileDialogs_; }
    // Each query runs off this thread while the event loop runs.
    SmartQueries& smartQueries() override { return smartQueries_; }
    DetailRows& detailRows() override { return detailRows_; }
    bool diskCopied() const override { return diskCopied_; }
    void setDiskCopied() override { diskCopied_ = true; }
    QWidget& widget() override { return *this; }

    MainToolbar toolbar;
    HomePanel homePanel;
    CreatePanel createPanel;
    RestorePanel restorePanel;
    DiskCopyPanel diskCopyPanel;
    MountPanel mountPanel;
    DiagPanel diagPanel;

    // Which panel is visible (None while all are hidden).
    Panel visiblePanel() const override;
    QGroupBox* panelFrame(Panel panel) const;

    // The panel shows of the toolbar (Home = CmdHome), with their resets and disk lists.
    void showPanel(Panel panel);
    // The diagnostics show of the task list, which leaves the diagnostics panel as it is.
    void showDiagnostics();
    // A Back button: home, the panel's own reset, the task list.
    void backFrom(Panel panel);
    // CmdFwd and CmcBack: the next or previous panel of the ring; nothing when none is visible.
    void moveForward();
    void moveBack();
    // A switch given as its steps (navigation_steps.h). False when a disk list ended the program.
    bool runSteps(std::span<const NavStep> steps, Panel target) override;

    void clearcreate();
    void clearrestimg();
    void cleardsk2dsk();
    void clearmount();
    void cleardiag();

    // Appends every present disk number to Phsource, Phdestination and phsmart. False when a disk
    // could not be opened: the message was shown and the program has been ended.
    bool listDisks();
    // The fixed items, then each disk's items after its S.M.A.R.T. query (whose boxes show as it
    // runs), yielding to the event loop once per disk and while each query waits; ends with
    // cleardiag. The queries show on the diagnostics panel until a choice is made there meanwhile;
    // then the build leaves the panel as chosen. A disk that cannot be opened for another reason
    // than its absence ends the program after its message; a close of this window stops it once
    // the query in progress is answered. Asked again while it yields (Home clicked meanwhile), it
    // starts over once the current disk is done.
    void buildTaskList();
    void showAbout();

    void handle(const std::function<void()>& handler) override;

    // The windows beside this one, closed in order when it closes.
    WindowSlots& windows() override { return windows_; }
    QWidget* showWindow(WindowSlot slot) override;

    // What ending the program at once means (tests replace it); the default leaves the event
    // loop with exit code 1 without running the closing order.
    void setProgramEnd(std::function<void(int exitCode)> end) { programEnd_ = std::move(end); }
    // True once the program was ended at once (possibly before its event loop started).
    bool programEnded() const { return programEnded_; }
    // True once this window was closed, possibly while its start-up waited for the disks (the
    // window answers meanwhile); the start-up then stops after the query in progress.
    bool closed() const { return closed_; }
    // Ends the program at once, as the system does: this window hides and the program end runs;
    // no window gets its close handling. Exit code 1 after a fatal failure, 0 after a restart.
    void endProgram(int exitCode = 1) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void wireHandlers();
    void showOnly(Panel panel);
    void dispatchTask(QListWidgetItem* item);
    // Nothing more to build or load: the program was ended, or this window closed.
    bool gone() const { return programEnded_ || closed_; }
    // One pass of buildTaskList; false when it stopped to start over.
    bool fillTaskList();
    // Disk n's query for the task list: on the diagnostics panel while the build holds its choice
    // (`panelChoice`, then the choice the query made), else without touching the panel.
    std::optional<SmartStatus> queryForTaskList(int diskNumber,
                                                std::optional<uint64_t>& panelChoice);
    // After every query: which failure counts of the disk rose since its query before, shown by
    // its status item (at once when it is listed, else when the build lists it).
    void noteRises(const SmartStatus& status);
    void showStatusItem(QListWidgetItem* item, int diskNumber) const;

    Platform& platform_;
    Messages& messages_;
    LocalTasks localTasks_;
    Tasks* tasks_ = &localTasks_;
    FileDialogs& fileDialogs_;
    SmartQueries smartQueries_;
    DetailRows detailRows_;
    bool diskCopied_ = false;
    WindowSlots windows_;
    std::function<void(int)> programEnd_;
    bool programEnded_ = false;
    bool closed_ = false;
    bool buildingTaskList_ = false;
    bool taskListStale_ = false;
    std::map<int, std::vector<std::string>> rises_;  // per disk number, from its last query
};

}  // namespace sectorama::ui
