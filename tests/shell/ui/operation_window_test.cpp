// SPDX-License-Identifier: GPL-3.0-or-later
// The operation window base: run state, log, progress, abort, and closing during a run.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "shell/ui/stuck_read_probe.h"
#include "shell/ui/test_windows.h"
#include "support/memory_device.h"
#include "support/sector_device.h"
#include "transfer/operation_run.h"
#include "transfer/transfer_configs.h"

using sectorama::test::ScriptedOperationWindow;

namespace {

// Enabled states of the three buttons, compared as one value; the defaulted == compares all three
// fields.
struct ButtonStates {
    bool start, abort, exit;
    bool operator==(const ButtonStates&) const = default;
};

// Command2 starts a run, Command4 aborts it and Command3 exits, matching the texts the first test
// checks.
ButtonStates buttons(const ScriptedOperationWindow& w) {
    return {w.findChild<QPushButton*>("Command2")->isEnabled(),
            w.findChild<QPushButton*>("Command4")->isEnabled(),
            w.findChild<QPushButton*>("Command3")->isEnabled()};
}

// Idle: start and exit enabled, abort disabled.
constexpr ButtonStates kIdle{true, false, true};

// Running is the exact reverse of idle.
constexpr ButtonStates kRunning{false, true, false};

}  // namespace

class OperationWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void startsIdleWithTheCommonControls() {
        QWidget owner;
        // The window is parented to owner and is deleted with it when owner leaves scope.
        auto* w = new ScriptedOperationWindow(&owner);
        QCOMPARE(w->objectName(), QString("CreateImage"));
        QCOMPARE(w->windowTitle(), QString("Create Image File"));
        QCOMPARE(w->findChild<QPushButton*>("Command2")->text(), QString("&Create Image File"));
        QCOMPARE(w->findChild<QPushButton*>("Command4")->text(), QString("&Abort"));
        QCOMPARE(w->findChild<QPushButton*>("Command3")->text(), QString("&Exit"));
        QVERIFY(buttons(*w) == kIdle);
        QVERIFY(w->findChild<QLabel*>("Label1")->text().isEmpty());
        QVERIFY(w->findChild<QLabel*>("Label1")->alignment() & Qt::AlignHCenter);
        QCOMPARE(w->findChild<QProgressBar*>("ProgressBar1")->minimum(), 0);
        auto* log = w->findChild<QPlainTextEdit*>("txtLog");
        QVERIFY(log->isReadOnly());
        QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        auto* abort = w->findChild<QLineEdit*>("txtAbort");
        QVERIFY(abort->isHidden());
        QVERIFY(abort->text().isEmpty());
        // With txtAbort empty no abort is requested; a later test shows the field's text is what
        // abortRequested reads.
        QVERIFY(!w->abortRequested());
    }

    void aRunDisablesStartAndExitAndEndsReady() {
        QWidget owner;
        auto* w = new ScriptedOperationWindow(&owner);
        w->show();
        std::vector<ButtonStates> seen;
        // The body runs when Command2 is clicked; it records the buttons before and after
        // setRunning(true).
        w->body = [&](ScriptedOperationWindow& self) {
            seen.push_back(buttons(self));
            self.setRunning(true);
            QVERIFY(self.isRunning());
            seen.push_back(buttons(self));
            self.status("Copying ...");
            // endRun returns the window to idle and sets Label1 to "Ready.", as the checks after
            // the click show.
            sectorama::endRun(self);
        };
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        QCOMPARE(seen.size(), 2u);
        QVERIFY(seen[0] == kIdle);
        QVERIFY(seen[1] == kRunning);
        QVERIFY(buttons(*w) == kIdle);
        QVERIFY(!w->isRunning());
        QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QString("Ready."));
    }

    void abortEndsTheLoopAtTheNextBlockAndTheRunEmptiesTheField() {
        QWidget owner;
        auto* w = new ScriptedOperationWindow(&owner);
        w->show();
        int blocks = 0;
        bool seenAtEnd = false;
        w->body = [&](ScriptedOperationWindow& self) {
            self.setRunning(true);
            for (int k = 1; k <= 100; ++k) {
                ++blocks;
                if (self.abortRequested()) break;
                // Abort is clicked during block 3, but the request is only seen at the top of
                // block 4, so four blocks are counted before the break.
                if (k == 3)
                    QTest::mouseClick(self.findChild<QPushButton*>("Command4"), Qt::LeftButton);
                // pump runs the window's pending events between blocks, as a real transfer loop
                // must for Abort to be taken.
                self.pump();
            }
            seenAtEnd = self.abortRequested();
            sectorama::endRun(self);
        };
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        QCOMPARE(blocks, 4);
        QVERIFY(seenAtEnd);
        // endRun empties txtAbort, so after the run no abort is requested any more.
        QVERIFY(!w->abortRequested());
        QVERIFY(w->findChild<QLineEdit*>("txtAbort")->text().isEmpty());
    }

    // A read that hangs in the kernel (a failing sector) must not freeze the window: it keeps
    // repainting and takes Abort meanwhile, and the run ends as an abort once the read returns.
    void aStuckReadLeavesTheWindowPaintingAndTakingAbort() {
        QWidget owner;
        auto* w = new ScriptedOperationWindow(&owner);
        w->show();
        auto source = std::make_shared<sectorama::test::SectorMedium>();
        // 100 blocks of 32768 bytes, every byte 0x5A.
        source->bytes.assign(100 * 32768, 0x5A);
        source->stuckSector = 40 * 64;  // in the second read ahead: blocks 1 to 32 go through
        std::shared_ptr<sectorama::test::MemoryMedium> target;
        sectorama::TransferResult result;
        sectorama::test::StuckReadProbe probe(w, *source);
        w->body = [&](ScriptedOperationWindow& self) {
            self.setRunning(true);
            sectorama::HandlePtr sourceField =
                std::make_unique<sectorama::test::SectorDevice>(source);
            // memoryDevice hands back the target medium in target, so the bytes written can be
            // counted after the run.
            sectorama::HandlePtr targetField = sectorama::test::memoryDevice(0, target);
            result = sectorama::runTransfer(sectorama::diskCopyConfig(),
                                            sectorama::planTransfer(100 * 64), *sourceField,
                                            *targetField, self, self.messages);
            sectorama::endRun(self);
        };
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        QVERIFY(probe.sawTheReadWait());
        QVERIFY(probe.abortTaken());
        QVERIFY(result.aborted);
        // Block 33 was the one waited for; the next one is the last let through.
        QCOMPARE(result.blocksCopied, int64_t{34});
        // Only the 34 copied blocks of 32768 bytes reached the target.
        QCOMPARE(target->bytes.size(), std::size_t{34 * 32768});
        QCOMPARE(buttons(*w), kIdle);
    }

    void theFieldMustHoldExactlyAbort() {
        QWidget owner;
        auto* w = new ScriptedOperationWindow(&owner);
        auto* field = w->findChild<QLineEdit*>("txtAbort");
        // Only the exact lower-case "abort" counts: a capital, a trailing space, a prefix or an
        // empty field do not.
        for (const char* text : {"Abort", "abort ", "abor", ""}) {
            field->setText(text);
            QVERIFY2(!w->abortRequested(), text);
        }
        field->setText("abort");
        QVERIFY(w->abortRequested());
    }

    void logLinesEndInCrLf() {
        QWidget owner;
        auto* w = new ScriptedOperationWindow(&owner);
        w->log("Open Drive ... ");
        w->log("two\r\nlines");
        w->log("");
        // logText appends CR LF to every entry, the empty one included.
        QCOMPARE(w->logText(), std::string("Open Drive ... \r\ntwo\r\nlines\r\n\r\n"));
        // In the widget the embedded CR LF becomes a line break and the empty entry becomes an
        // empty last line, hence the trailing newline.
        QCOMPARE(w->findChild<QPlainTextEdit*>("txtLog")->toPlainText(),
                 QString("Open Drive ... \ntwo\nlines\n"));
    }

    // One block a millisecond: the bar repaints once per 30 ms, the window keeps every value.
    void progressKeepsEveryValueButRepaintsOncePerInterval() {
        QWidget owner;
        auto* w = new ScriptedOperationWindow(&owner);
        int64_t now = 5000;
        // The injected clock returns now, so time only moves where the test adds to it.
        w->setClock([&now] { return now; });
        auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
        w->setProgressMax(20000);
        QCOMPARE(bar->maximum(), 20000);
        w->setProgress(1);
        // Setting the maximum counts as a repaint at 5000 ms, so a value at the same instant is
        // held back.
        QCOMPARE(bar->value(), 0);  // painted by the maximum no time ago
        now += 29;
        w->setProgress(29);
        QCOMPARE(bar->value(), 0);
        now += 1;
        w->setProgress(30);
        // Exactly 30 ms after the last repaint the value shows.
        QCOMPARE(bar->value(), 30);

        for (int64_t k = 31; k < 20000; ++k) {
            ++now;
            w->setProgress(k);
            QCOMPARE(w->progress(), k);
            // One block per ms repaints every 30th value: at k = 59 the bar still shows 30, at k =
            // 60 it shows 60.
            QCOMPARE(bar->value(), int(k - k % 30));
        }
        w->setProgress(20000);
        QCOMPARE(bar->value(), 20000);  // the last block always shows, however soon
        w->setProgress(0);
        // A drop back to 0 is shown at once too.
        QCOMPARE(bar->value(), 0);
    }

    void aValueHeldBackIsPaintedSoonAfter() {
        QWidget owner;
        auto* w = new ScriptedOperationWindow(&owner);
        auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
        w->setProgressMax(100);
        w->setProgress(1);
        w->setProgress(40);  // too soon after the last repaint to show at once
        // QTRY_COMPARE spins the event loop until its timeout, so the held-back 40 must be painted
        // later without another setProgress.
        QTRY_COMPARE(bar->value(), 40);
    }

    void countsBeyondTheBarsRangeAreScaled() {
        QWidget owner;
        auto* w = new ScriptedOperationWindow(&owner);
        auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
        // 2^35 blocks is beyond the int range of QProgressBar, so the maximum and values must be
        // scaled down.
        const int64_t blocks = int64_t(1) << 35;
        w->setProgressMax(blocks);
        QVERIFY(bar->maximum() > 0);
        w->setProgress(blocks);
        QCOMPARE(w->progress(), blocks);
        // A full count must map to the bar's full scaled maximum.
        QCOMPARE(bar->value(), bar->maximum());
    }

    void closingDuringARunAbortsAndClosesWhenTheRunHasEnded_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "imgTitleClose";
        QTest::newRow("close request") << "";
    }
    void closingDuringARunAbortsAndClosesWhenTheRunHasEnded() {
        QFETCH(QString, how);
        QWidget owner;
        // The QPointer shows when the window is deleted, which must happen only after the run.
        QPointer<ScriptedOperationWindow> w = new ScriptedOperationWindow(&owner);
        w->show();
        bool visibleAfterClose = false;
        int blocks = 0;
        w->body = [&](ScriptedOperationWindow& self) {
            self.setRunning(true);
            for (int k = 1; k <= 100 && !self.abortRequested(); ++k) {
                ++blocks;
                // At block 2 a close is asked for during the run, through the title-bar button or
                // close().
                if (k == 2) {
                    if (how.isEmpty()) {
                        self.close();
                    } else {
                        QTest::mouseClick(self.findChild<QWidget*>(how), Qt::LeftButton);
                    }
                    // Read right after the close request: true means the window stayed open while
                    // the run went on.
                    visibleAfterClose = self.isVisible();
                }
                self.pump();
                // Deferred deletes delivered inside the run must not delete the window yet.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            // The closing step has not run while the run is going on.
            QCOMPARE(self.closings, 0);
            sectorama::endRun(self);
        };
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        QVERIFY(visibleAfterClose);
        // The close request sets the abort, so the loop condition stops before block 3 is counted.
        QCOMPARE(blocks, 2);
        QVERIFY(!w.isNull());
        // After the run the closing step runs once and the window hides.
        QCOMPARE(w->closings, 1);
        QVERIFY(!w->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The window is deleted only once deferred deletes are sent after the run.
        QVERIFY(w.isNull());
    }

    // A run that throws: its text in an error box, the run ended and its handles closed, and the
    // window closes afterwards as after any run.
    void anExceptionEndsTheRunAndTheWindowStillCloses_data() {
        QTest::addColumn<bool>("standard");        // a std::exception, or anything else
        QTest::addColumn<bool>("closeDuringRun");  // a close was asked for while it ran
        QTest::addColumn<QString>("text");
        QTest::newRow("closed afterwards") << true << false << "bad allocation";
        QTest::newRow("closed while it ran") << true << true << "bad allocation";
        QTest::newRow("not a std::exception")
            << false << false << QString(sectorama::ui::kUnexpectedFailure);
    }
    void anExceptionEndsTheRunAndTheWindowStillCloses() {
        QFETCH(bool, standard);
        QFETCH(bool, closeDuringRun);
        QFETCH(QString, text);
        QWidget owner;
        QPointer<ScriptedOperationWindow> w = new ScriptedOperationWindow(&owner);
        w->show();
        w->body = [&](ScriptedOperationWindow& self) {
            self.setRunning(true);
            self.status("Creating image file ... ");
            // In one row close is asked for before the throw, so the window must still close after
            // the error box.
            if (closeDuringRun) self.close();
            if (standard) throw std::runtime_error("bad allocation");
            // 42 is not a std::exception, so the box shows the fixed kUnexpectedFailure text
            // instead of what().
            throw 42;
        };
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton);

        QCOMPARE(w->messages.texts(), std::vector<std::string>{text.toStdString()});
        QCOMPARE(w->messages.shown[0].icon, sectorama::MsgIcon::Error);
        // The body throws before endRun, yet the run's handles are closed exactly once.
        QCOMPARE(w->handleClosings, 1);
        QVERIFY(!w->isRunning());
        QVERIFY(w->findChild<QLineEdit*>("txtAbort")->text().isEmpty());
        // Without a close during the run the window stays open and idle; it is closed here so both
        // paths end alike.
        if (!closeDuringRun) {
            QVERIFY(buttons(*w) == kIdle);
            QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QString("Ready."));
            QVERIFY(w->isVisible());
            w->close();
        }
        QVERIFY(!w->isVisible());
        // Closing happens exactly once in every row.
        QCOMPARE(w->closings, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    // Clicks that reach a start button through a run's message pump (queued before the run
    // disabled its button, or on another operation window) start no second run.
    void noRunStartsWhileOneRuns() {
        QWidget owner;
        auto* first = new ScriptedOperationWindow(&owner);
        // A second operation window with another size and object name, so the two runs can be told
        // apart.
        auto* second = new ScriptedOperationWindow(&owner, QSize(467, 285), "RestoreImage");
        first->show();
        second->show();
        int firstRuns = 0;
        int secondRuns = 0;
        second->body = [&](ScriptedOperationWindow& self) {
            ++secondRuns;
            sectorama::endRun(self);
        };
        first->body = [&](ScriptedOperationWindow& self) {
            if (++firstRuns > 1) return;  // a nested run: the fault; the count shows it
            self.status("Open Drive ... ");
            // Command2 is clicked while the run has not yet disabled it; the click on the second
            // window tests a run started from another window.
            QTest::mouseClick(self.findChild<QPushButton*>("Command2"), Qt::LeftButton);
            QTest::mouseClick(second->findChild<QPushButton*>("Command2"), Qt::LeftButton);
            self.setRunning(true);
            sectorama::endRun(self);
        };
        QTest::mouseClick(first->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        QCOMPARE(firstRuns, 1);
        QCOMPARE(secondRuns, 0);
        QVERIFY(first->messages.shown.empty());
        // The refused start on the second window shows one warning box with kRunGoingOn in that
        // window's messages.
        QCOMPARE(second->messages.texts(), std::vector<std::string>{sectorama::ui::kRunGoingOn});
        QCOMPARE(second->messages.shown[0].icon, sectorama::MsgIcon::Warning);

        // Once the first run has ended, the second window starts normally.
        QTest::mouseClick(second->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        QCOMPARE(secondRuns, 1);
    }

    void exitShowsTheOwnerRunsItsStepAndCloses() {
        QWidget owner;
        QPointer<ScriptedOperationWindow> w = new ScriptedOperationWindow(&owner);
        w->show();
        // The owner is never shown until Exit.
        QVERIFY(!owner.isVisible());
        QTest::mouseClick(w->findChild<QPushButton*>("Command3"), Qt::LeftButton);
        QVERIFY(owner.isVisible());
        // Exit runs its step once and closes the window once.
        QCOMPARE(w->exits, 1);
        QCOMPARE(w->closings, 1);
        QVERIFY(!w->isVisible());
    }

    void otherWindowSizesKeepTheControlsInside_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("frmBoot") << 465;
        QTest::newRow("frmMBRBR") << 466;
        QTest::newRow("operation windows") << 467;
    }
    void otherWindowSizesKeepTheControlsInside() {
        QFETCH(int, width);
        QWidget owner;
        auto* w = new ScriptedOperationWindow(&owner, QSize(width, 285));
        // The controls must stay 19 px from the sides and 30 px from top and bottom; for width 465
        // that is x 19 to 446 and y 30 to 255.
        const QRect inside(19, 30, width - 38, 285 - 60);
        for (const char* name :
             {"Label1", "ProgressBar1", "txtLog", "Command2", "Command4", "Command3"}) {
            QVERIFY2(inside.contains(w->findChild<QWidget*>(name)->geometry()), name);
        }
        // The close button sits 22 px left of the right edge and 8 px down, so it moves with the
        // width, for example x 443 at width 465.
        QCOMPARE(w->findChild<QWidget*>("imgTitleClose")->geometry().topLeft(),
                 QPoint(width - 22, 8));
    }
};

// QTEST_MAIN builds the application object and runs each private slot, each data slot feeding its
// rows to the test of the same name.
QTEST_MAIN(OperationWindowTest)
#include "operation_window_test.moc"
