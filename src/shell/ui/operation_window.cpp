// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/operation_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <climits>

#include "transfer/rescue_progress_text.h"

namespace sectorama::ui {
namespace {

constexpr int kMargin = 20;
// Spacing of progress repaints: setProgress paints at once only when at least this many
// milliseconds have passed since the last paint; otherwise it leaves the value for the single-shot
// timer.
constexpr qint64 kRepaintMs = 30;  // at most one progress repaint per interval
// The word that the Abort button and canClose write into the hidden abort field; abortRequested
// compares the field's whole text with it, so any other text counts as no abort.
const char* const kAbortText = "abort";

// Creates a child of the given widget type with its object name set, so that each control can be
// built in the constructor's initializer list.
template <typename W>
W* named(QWidget* parent, const QString& name) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    return widget;
}

}  // namespace

OperationWindow::OperationWindow(QWidget* owner, const OperationWindowSetup& setup,
                                 Messages& messages)
    : ToolWindow(owner, setup.objectName, setup.title, setup.size),
      Label1(named<QLabel>(this, "Label1")),
      ProgressBar1(named<QProgressBar>(this, "ProgressBar1")),
      Command4(named<QPushButton>(this, "Command4")),
      Command3(named<QPushButton>(this, "Command3")),
      messages_(messages),
      start_(named<QPushButton>(this, setup.startName)),
      logBox_(named<QPlainTextEdit>(this, setup.logName)),
      abortField_(named<QLineEdit>(this, setup.abortName)) {
    // The common width of the status line, bar and log: for a 467-pixel window, 467 - 2 * 20 =
    // 427.
    const int width = setup.size.width() - 2 * kMargin;
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(kMargin, 38, width, 18);
    ProgressBar1->setMinimum(0);
    // Maximum 1 with value 0 shows an empty bar until setProgressMax gives the real count; a
    // maximum of 0 would turn the bar into a busy indicator.
    ProgressBar1->setMaximum(1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(kMargin, 60, width, 16);
    logBox_->setReadOnly(true);
    logBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logBox_->setGeometry(kMargin, 82, width, 138);

    constexpr int kButtonTop = 227;
    constexpr int kButtonHeight = 25;
    constexpr int kSmallButton = 75;
    start_->setText(setup.startCaption);
    start_->setGeometry(kMargin, kButtonTop, 140, kButtonHeight);
    Command4->setText("&Abort");
    Command4->setEnabled(false);
    // Abort sits 8 pixels left of Exit: with width 427, Exit starts at 20 + 427 - 75 = 372 and
    // Abort at 20 + 427 - 150 - 8 = 289.
    Command4->setGeometry(kMargin + width - 2 * kSmallButton - 8, kButtonTop, kSmallButton,
                          kButtonHeight);
    Command3->setText("&Exit");
    Command3->setGeometry(kMargin + width - kSmallButton, kButtonTop, kSmallButton, kButtonHeight);
    // The field is never shown; its text is the abort flag shared by the Abort button, canClose,
    // abortRequested and clearAbort.
    abortField_->hide();
    nowMs_ = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // A value that arrives too soon after a paint is painted at most once, when the interval runs
    // out; paintProgress stops the timer whenever it paints.
    latePaint_.setSingleShot(true);
    latePaint_.setInterval(int(kRepaintMs));
    connect(&latePaint_, &QTimer::timeout, this, [this] { paintProgress(); });

    connect(start_, &QPushButton::clicked, this, [this] { startRun(); });
    // Abort does not stop the run itself; the run sees the request through abortRequested when it
    // checks between blocks.
    connect(Command4, &QPushButton::clicked, this, [this] { abortField_->setText(kAbortText); });
    // The owner is shown again before the subclass's exiting step, and the window closes only
    // after both.
    connect(Command3, &QPushButton::clicked, this, [this] {
        catchAtSlot(messages_, [this] {
            if (QWidget* main = this->owner()) main->show();
            exiting();
            close();
        });
    });
}

void OperationWindow::startRun() {
    // A click queued before the run disabled this button reaches it through the run's pump.
    if (runInProgress_) return;
    if (anotherRunInProgress()) {
        messages_.show(kRunGoingOn, MsgIcon::Warning);
        return;
    }
    // guarded raises the handler depth, so a close during the run is deferred, and the rollback
    // clears runInProgress_ however the run leaves, even by an exception; endFailedRun is the step
    // catchAtSlot gets for a failed run.
    guarded([this] {
        const QScopedValueRollback running(runInProgress_, true);
        catchAtSlot(
            messages_, [this] { runOperation(); }, [this] { endFailedRun(); });
    });
}

// Runs nest through the message pump: a second one would stall the first with its devices open.
bool OperationWindow::anotherRunInProgress() const {
    // Sibling windows are the operation windows that are direct children of the same parent;
    // without a parent no other run is looked for.
    const QWidget* owner = parentWidget();
    if (owner == nullptr) return false;
    const auto windows = owner->findChildren<OperationWindow*>(Qt::FindDirectChildrenOnly);
    return std::any_of(windows.begin(), windows.end(),
                       [this](const OperationWindow* w) { return w != this && w->runInProgress_; });
}

// As every run ends, after its handles are closed.
void OperationWindow::endFailedRun() {
    // The abort flag is cleared after the handles are closed, so that a leftover "abort" cannot
    // end the next run at once.
    closeHandles();
    clearAbort();
    setRunning(false);
    status("Ready.");
}

// logText_ keeps CR LF after each line; the box gets LF only, since appendPlainText starts its own
// paragraph and CR LF inside a line would show stray breaks.
void OperationWindow::log(const std::string& line) {
    logText_ += line + "\r\n";
    QString shown = QString::fromStdString(line);
    shown.replace("\r\n", "\n");
    logBox_->appendPlainText(shown);
}

void OperationWindow::status(const std::string& text) {
    Label1->setText(QString::fromStdString(text));
}

// The bar's maximum is halved until it fits an int: 5,000,000,000 gives scale 4 and a bar maximum
// of 1,250,000,000. A maximum of 0 or less leaves scale 1 and a bar maximum of 1.
void OperationWindow::setProgressMax(int64_t maximum) {
    progressMax_ = maximum;
    progressScale_ = 1;
    while (maximum / progressScale_ > INT_MAX) progressScale_ *= 2;
    ProgressBar1->setMaximum(std::max(1, static_cast<int>(maximum / progressScale_)));
    paintProgress();
}

void OperationWindow::setProgress(int64_t value) {
    progressValue_ = value;
    // Paints at once for 0, for completion, for the first value and after the interval; otherwise
    // the timer is armed once, and since progressValue_ always holds the newest value, the late
    // paint shows the latest one. Painted at t=0 with values at t=10 and t=20, the timer starts at
    // 10 and paints the t=20 value at 40.
    if (value == 0 || value >= progressMax_ || !lastPaintMs_ ||
        nowMs_() - *lastPaintMs_ >= kRepaintMs) {
        paintProgress();
    } else if (!latePaint_.isActive()) {
        latePaint_.start();
    }
}

void OperationWindow::paintProgress() {
    latePaint_.stop();
    // The value is divided by the same scale as the maximum, so that both stay in proportion.
    ProgressBar1->setValue(static_cast<int>(progressValue_ / progressScale_));
    lastPaintMs_ = nowMs_();
}

void OperationWindow::pump() {
    // Queued clicks, Abort, Exit and a second start among them, are handled here during a run;
    // this re-entry is why startRun and canClose check for a run first.
    QCoreApplication::processEvents();
}

void OperationWindow::idle() {
    QCoreApplication::processEvents();
}

void OperationWindow::rescueProgress(const RescueProgress& progress) {
    status(rescueProgressText(progress));
}

bool OperationWindow::abortRequested() const {
    return abortField_->text() == kAbortText;
}

void OperationWindow::clearAbort() {
    abortField_->clear();
}

void OperationWindow::setRunning(bool running) {
    start_->setEnabled(!running);
    Command3->setEnabled(!running);
    Command4->setEnabled(running);
    // Painting on the way to idle shows a value that the timer was still holding back.
    if (!running) paintProgress();
}

bool OperationWindow::canClose() {
    // During a handler the close is refused: an abort is requested instead, and guarded closes the
    // window once the handler depth is back to zero.
    if (!isRunning()) return true;
    abortField_->setText(kAbortText);
    closeWhenDone_ = true;
    return false;
}

}  // namespace sectorama::ui
