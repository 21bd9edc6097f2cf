// SPDX-License-Identifier: GPL-3.0-or-later
// An exception thrown inside a handler of the windows ends at the slot: its text in an error box,
// every handle the handler held closed, and the windows still usable and closable.
#include <QLabel>
#include <QPointer>

#include "device/device_paths.h"
#include "imaging/ui/restore_machine.h"
#include "shell/ui/operation_window.h"
#include "shell/ui/window_controls.h"
#include "support/throwing_platform.h"

using sectorama::MsgIcon;
using sectorama::test::BootKind;
using sectorama::test::clickControl;
using sectorama::test::control;
using sectorama::test::deleteClosedWindows;
using sectorama::test::operationIdle;
using sectorama::test::RestoreFixture;
using sectorama::test::ThrowingPlatform;
using sectorama::ui::OperationWindow;
using sectorama::ui::WindowSlot;

namespace {

const char* const kFailure = "out of memory while reading";

// A restore machine in safe mode whose platform can be made to throw.
struct Fixture : RestoreFixture {
    Fixture()
        : RestoreFixture(true, [](std::unique_ptr<sectorama::Platform> inner) {
              return std::make_unique<ThrowingPlatform>(std::move(inner));
          }) {}
    ThrowingPlatform& throwing() const { return static_cast<ThrowingPlatform&>(*platform); }
};

void expectOneErrorBox(const Fixture& f) {
    QCOMPARE(f.messages.texts(), std::vector<std::string>{kFailure});
    QCOMPARE(f.messages.shown[0].icon, MsgIcon::Error);
}

}  // namespace

class SlotExceptionsTest : public QObject {
    Q_OBJECT

  private slots:
    // The destination choice holds the main window's volume handle while it reads.
    void aPanelHandlerThatThrowsClosesTheMainWindowsHandles() {
        Fixture f;
        f.throwing().throwOnRead(sectorama::volumePath("d:"), 1, kFailure);
        f.chooseDestination('d');
        expectOneErrorBox(f);
        QCOMPARE(f.throwing().openHandles(), 0);

        f.messages.shown.clear();
        f.chooseDestination('e');
        QVERIFY(f.messages.shown.empty());
        QCOMPARE(f.shownText("lblbewaar"), QString("NTFS"));
        QCOMPARE(f.shownText("txtbewaar"), QString("200"));
    }

    // The image's second read comes in the copy's first block, with both handles open.
    void aRunThatThrowsEndsIdleWithItsHandlesClosedAndTheWindowCloses() {
        Fixture f;
        const std::string image = f.makeImage("d.RAWC", BootKind::Ntfs, 200, 200);
        f.chooseDestination('d');
        f.chooseImage(image);
        f.click("Command24");
        QPointer<QWidget> w = f.window->windows().window(WindowSlot::RestoreImage);
        QVERIFY(w != nullptr);
        f.throwing().throwOnRead(image, 2, kFailure);
        clickControl(w, "Command2");

        expectOneErrorBox(f);
        QCOMPARE(f.throwing().openHandles(), 0);
        QVERIFY(operationIdle(w, "Command2"));
        QCOMPARE(control<QLabel>(w, "Label1")->text(), QString("Ready."));
        QVERIFY(!static_cast<OperationWindow*>(w.data())->isRunning());

        clickControl(w, "Command3");
        deleteClosedWindows();
        QVERIFY(w.isNull());
        QVERIFY(f.window->windows().window(WindowSlot::RestoreImage) == nullptr);
    }
};

QTEST_MAIN(SlotExceptionsTest)
#include "slot_exceptions_test.moc"
