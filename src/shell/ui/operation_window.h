// SPDX-License-Identifier: GPL-3.0-or-later
// Base of the operation windows (image creation, restore, disk copy, drive test): status line,
// progress bar, log, start / Abort / Exit buttons and the hidden abort field, offered to the
// running block loop as an OperationView.
#pragma once

#include <QScopedValueRollback>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shell/ui/slot_guard.h"
#include "shell/ui/tool_window.h"
#include "views/messages.h"
#include "views/operation_view.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace sectorama::ui {

// The box of a start clicked while another operation window's run goes on.
inline constexpr const char* kRunGoingOn =
    "Another operation is still running.\r\nLet it finish, or abort it, before starting this one.";

struct OperationWindowSetup {
    QString objectName;    // "CreateImage"
    QString title;         // "Create Image File"
    QSize size;            // 467 x 285
    QString startName;     // "Command2"
    QString startCaption;  // "&Create Image File"
    QString logName;       // "txtLog"
    QString abortName;     // "txtAbort"
};

class OperationWindow : public ToolWindow, public OperationView {
    Q_OBJECT

  public:
    // messages: where the window's own boxes go (not owned; outlives the window).
    OperationWindow(QWidget* owner, const OperationWindowSetup& setup, Messages& messages);

    // OperationView
    void log(const std::string& line) override;
    void status(const std::string& text) override;
    void setProgressMax(int64_t maximum) override;
    void setProgress(int64_t value) override;
    int64_t progress() const override { return progressValue_; }
    void pump() override;
    void idle() override;
    // Shown in the status line.
    void rescueProgress(const RescueProgress& progress) override;
    bool abortRequested() const override;
    void clearAbort() override;
    // Running: start and Exit disabled, Abort enabled; idle: the reverse.
    void setRunning(bool running) override;

    // The log as its text box holds it: every line followed by CR LF.
    const std::string& logText() const { return logText_; }
    // The clock that spaces the progress repaints, in milliseconds from any fixed point; the
    // steady clock unless a test sets its own.
    void setClock(std::function<int64_t()> nowMs) { nowMs_ = std::move(nowMs); }
    // True while a handler of this window is running (a close then waits for it).
    bool isRunning() const { return handlerDepth_ > 0; }
    // True while the start button's run is going on.
    bool runInProgress() const { return runInProgress_; }

    QLabel* const Label1;
    QProgressBar* const ProgressBar1;
    QPushButton* const Command4;  // "&Abort"
    QPushButton* const Command3;  // "&Exit"

  protected:
    // The start button's run. The window cannot go away while it runs: a close requested
    // meanwhile writes "abort" into the abort field and closes the window when this returns.
    // Something it throws ends the run (closeHandles, idle, "Ready.") and is shown in a box.
    virtual void runOperation() = 0;
    // The Exit button's own step, after the main window was made visible and before the close.
    virtual void exiting() {}
    // Closes the handle fields of the run; called when a run was ended by an exception.
    virtual void closeHandles() {}

    // Runs a handler under the same close guard as the run; the guard is lifted however the
    // handler leaves.
    template <typename Handler>
    void guarded(Handler&& handler) {
        {
            const QScopedValueRollback depth(handlerDepth_, handlerDepth_ + 1);
            handler();
        }
        if (handlerDepth_ == 0 && closeWhenDone_) {
            closeWhenDone_ = false;
            close();
        }
    }

    QLineEdit* abortField() const { return abortField_; }

    bool canClose() override;

  private:
    // The start button: one run, unless a run of this or another operation window goes on.
    void startRun();
    bool anotherRunInProgress() const;
    void endFailedRun();
    void paintProgress();

    Messages& messages_;
    QPushButton* const start_;
    QPlainTextEdit* const logBox_;
    QLineEdit* const abortField_;
    std::string logText_;
    int64_t progressMax_ = 0;
    int64_t progressValue_ = 0;
    int progressScale_ = 1;  // the bar counts in ints; huge block counts are scaled down
    std::function<int64_t()> nowMs_;
    std::optional<int64_t> lastPaintMs_;
    QTimer latePaint_;  // paints a value that arrived too soon after the last repaint
    int handlerDepth_ = 0;
    bool closeWhenDone_ = false;
    bool runInProgress_ = false;
};

}  // namespace sectorama::ui
