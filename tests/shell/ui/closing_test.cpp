// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the main window closes the windows beside it in their order, then itself.
#include <QLabel>
#include <QPointer>

#include "shell/ui/about_window.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/test_windows.h"

using sectorama::test::MainWindowFixture;
using sectorama::test::RecordingToolWindow;
using sectorama::ui::WindowSlot;

namespace {

// Records the windows that close, in order, whatever closes them, and whether the main window
// was still open then.
class CloseLog final : public QObject {
  public:
    // Holds a reference to the main window, not a copy, so the window must outlive the log; in
    // each test the log is declared after the fixture and is destroyed before it.
    explicit CloseLog(const QWidget& main) : main_(main) {}
    // Object names of the watched windows in the order their Close events arrived; a window closed
    // twice would appear twice.
    std::vector<std::string> closed;
    // Stays true only if the main window was visible at every recorded close; a single close seen
    // after the main window hid turns it false for good.
    bool mainOpenThroughout = true;
    // Only windows passed here are recorded: the filter sees each of the window's events before
    // the window does.
    void watch(QWidget* window) { window->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            closed.push_back(watched->objectName().toStdString());
            // The && keeps an earlier false, so one late close is enough to fail the check.
            mainOpenThroughout = mainOpenThroughout && main_.isVisible();
        }
        // Returning false lets the Close event reach the window, so the log observes the close
        // without changing its outcome.
        return false;
    }

  private:
    const QWidget& main_;
};

}  // namespace

class ClosingTest : public QObject {
    Q_OBJECT

  private slots:
    void theHelpButtonOpensTheAboutWindowCentredOnTheMainWindow() {
        MainWindowFixture f;
        f.click("imgTitleHelp");
        QWidget* about = f.window->windows().window(WindowSlot::About);
        QVERIFY(about != nullptr);
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QString("About"));
        QCOMPARE(about->size(), QSize(433, 201));
        QCOMPARE(about->windowType(), Qt::Tool);
        // Centred up to the system border that the About window wears and the main window not.
        QVERIFY((about->frameGeometry().center() - f.window->frameGeometry().center())
                    .manhattanLength() <= 4);
        // Built from the same version macros the program is compiled with, so the label must
        // follow any version change without the test being edited.
        const QString build = QString("Program Build %1.%2.%3")
                                  .arg(SECTORAMA_VERSION_MAJOR)
                                  .arg(SECTORAMA_VERSION_MINOR)
                                  .arg(SECTORAMA_VERSION_PATCH);
        QCOMPARE(about->findChild<QLabel*>()->text(), build);
        // Rejects a build string whose major number begins with 0, such as "Program Build 0.4.1",
        // and needs exactly three dot-separated parts.
        QVERIFY(!build.contains(" 0") && build.count('.') == 2);
        // A second press shows the same window.
        f.click("imgTitleHelp");
        // The same pointer after the second click means the About slot reuses its window rather
        // than building another.
        QCOMPARE(f.window->windows().window(WindowSlot::About), about);
    }

    void theMinimiseButtonMinimisesTheMainWindow() {
        MainWindowFixture f;
        f.click("imgTitleMinimize");
        QVERIFY(f.window->isMinimized());
    }

    void closingTheMainWindowClosesTheOthersInOrder_data() {
        QTest::addColumn<QString>("how");
        // The two rows cover the title-bar close button and a plain close() call, and both must
        // produce the same closing order.
        QTest::newRow("close button") << "imgTitleClose";
        QTest::newRow("any other way") << "";
    }
    void closingTheMainWindowClosesTheOthersInOrder() {
        QFETCH(QString, how);
        MainWindowFixture f;
        CloseLog log(*f.window);
        // Filled by the RecordingToolWindow doubles as they handle their closing; About is not
        // such a double, so it never appears here.
        std::vector<std::string> handled;
        f.window->showAbout();
        // QPointer turns null once the About window is deleted, which the end of the test checks
        // after deferred deletes run.
        QPointer<QWidget> about = f.window->windows().window(WindowSlot::About);
        // Loaded in another order than they close.
        for (WindowSlot slot :
             {WindowSlot::RestoreImage, WindowSlot::FrmTest, WindowSlot::CreateImage}) {
            const QString name = sectorama::ui::slotName(slot);
            f.window->windows().setFactory(
                slot, [&, name] { return new RecordingToolWindow(f.window.get(), name, handled); });
            f.window->showWindow(slot);
        }
        for (WindowSlot slot : {WindowSlot::About, WindowSlot::CreateImage, WindowSlot::FrmTest,
                                WindowSlot::RestoreImage}) {
            // Watching in this order does not shape the result: the log records events as they
            // arrive, so the order compared below comes from the main window.
            log.watch(f.window->windows().window(slot));
        }
        if (how.isEmpty()) {
            f.window->close();
        } else {
            // The buffer qPrintable returns lives until the end of the full expression, which
            // covers the click.
            f.click(qPrintable(how));
        }
        QCOMPARE(log.closed,
                 (std::vector<std::string>{"About", "CreateImage", "FrmTest", "RestoreImage"}));
        QVERIFY(log.mainOpenThroughout);
        QCOMPARE(handled, (std::vector<std::string>{"CreateImage", "FrmTest", "RestoreImage"}));
        QVERIFY(!f.window->isVisible());
        // Closing the main window hides it but does not end the program, so the fixture's counter
        // stays at 0.
        QCOMPARE(f.programEnds, 0);
        // Windows released with deleteLater are only deleted when DeferredDelete events are sent;
        // without this the checks below would still find them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(about.isNull());
        QVERIFY(f.window->windows().window(WindowSlot::FrmTest) == nullptr);
    }

    void aWindowClosedEarlierIsNotClosedAgain() {
        MainWindowFixture f;
        std::vector<std::string> handled;
        f.window->windows().setFactory(WindowSlot::frmBoot, [&] {
            return new RecordingToolWindow(f.window.get(), "frmBoot", handled);
        });
        f.click("Command4");
        QVERIFY(f.window->windows().window(WindowSlot::frmBoot)->isVisible());
        // frmBoot is closed and then deleted before the main window closes; handled then holding
        // "frmBoot" only once shows the main window's close did not close it again.
        f.window->windows().window(WindowSlot::frmBoot)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.window->close();
        QCOMPARE(handled, std::vector<std::string>{"frmBoot"});
    }

    void toolbarWindowsWithoutABuilderDoNothing() {
        MainWindowFixture f;
        // An empty std::function as builder: clicking the slot's toolbar button must create no
        // window and leave the main window open.
        f.window->windows().setFactory(WindowSlot::frmMBRBR, {});
        f.click("Command5");
        QVERIFY(f.window->windows().window(WindowSlot::frmMBRBR) == nullptr);
        QVERIFY(f.window->isVisible());
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test; the .moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(ClosingTest)
#include "closing_test.moc"
