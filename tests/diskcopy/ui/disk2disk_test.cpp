// SPDX-License-Identifier: GPL-3.0-or-later
// Disk2Disk on a virtual machine: a run copies the source's sectors onto the destination with the
// core's log, Abort, diskcopied outliving the window, a disk that cannot be opened, and Exit.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "diskcopy/ui/disk_copy_machine.h"
#include "shell/ui/operation_window.h"
#include "shell/ui/window_controls.h"

using sectorama::test::clickControl;
using sectorama::test::clickWhenEnabled;
using sectorama::test::control;
using sectorama::test::deleteClosedWindows;
using sectorama::test::DiskCopyFixture;
using sectorama::test::filledSectors;
using sectorama::test::kDiskSectors;
using sectorama::test::kOldByte;
using sectorama::test::operationIdle;
using sectorama::ui::OperationWindow;
using sectorama::ui::WindowSlot;

namespace {

// Disk2Disk opened by "Next >>" for disk 0 onto disk 1 (safe mode: no warning).
OperationWindow* openCopy(DiskCopyFixture& f) {
    f.choose("Phsource", "0");
    f.choose("Phdestination", "1");
    f.click("Command25");
    f.click("Command26");
    f.click("Command27");
    auto* window =
        qobject_cast<OperationWindow*>(f.window->windows().window(WindowSlot::Disk2Disk));
    if (window == nullptr) qFatal("Disk2Disk did not open");
    return window;
}

bool idle(const QWidget* window) {
    return operationIdle(window, "CommandOpenDisk");
}

std::vector<uint8_t> old(uint64_t sectors) {
    return filledSectors(sectors, kOldByte);
}

}  // namespace

class Disk2DiskTest : public QObject {
    Q_OBJECT

  private slots:
    void theWindowHasItsOwnNamesAndStartsIdle() {
        DiskCopyFixture f(true);
        OperationWindow* w = openCopy(f);
        QCOMPARE(w->objectName(), QString("Disk2Disk"));
        QCOMPARE(w->windowTitle(), QString("Copy Entire Drive"));
        QCOMPARE(w->size(), QSize(467, 285));
        QCOMPARE(control<QAbstractButton>(w, "CommandOpenDisk")->text(),
                 QString("Copy entire Disk"));
        QCOMPARE(control<QAbstractButton>(w, "Command4")->text(), QString("&Abort"));
        QCOMPARE(control<QAbstractButton>(w, "Command3")->text(), QString("&Exit"));
        QVERIFY(idle(w));
        control<QPlainTextEdit>(w, "txtlog");
        QVERIFY(control<QLineEdit>(w, "txtabort")->isHidden());
        QVERIFY(control<QLabel>(w, "Label1")->text().isEmpty());
    }

    // 136 sectors: two blocks and 8 sectors; the destination's sectors after them are untouched.
    void aRunCopiesTheSourcesSectors() {
        DiskCopyFixture f(true);
        OperationWindow* w = openCopy(f);
        QVERIFY(!f.window->diskCopied());
        clickControl(w, "CommandOpenDisk");
        QCOMPARE(f.disk(1, 0, 136), f.disk(0, 0, 136));
        QCOMPARE(f.disk(1, 136, kDiskSectors - 136), old(kDiskSectors - 136));
        const std::string log =
            "Opened_Disk_Handle for Drive \\\\.\\PhysicalDrive0 = Success ...\r\n"
            "Drive was succesfully locked for exclusive access = True\r\n"
            "Opened_Disk_Handle for Drive \\\\.\\PhysicalDrive1 = Success ...\r\n"
            "Drive was succesfully locked for exclusive access = True\r\n"
            "Number of sectors to image: 136\r\n"
            "Blocks to read:2\r\n"
            "count = 3\r\n"
            "8\r\n"
            "rest bytes: 4096\r\n"
            "rest bytes read:4096\r\n"
            "Flushing cache request sent ... \r\n"
            "Closing file request sent ... \r\n"
            "Blocks not read:0 (64 sectors/block)\r\n"
            "Unreadable sectors:0\r\n";
        QCOMPARE(w->logText(), log);
        QCOMPARE(control<QPlainTextEdit>(w, "txtlog")->toPlainText() + "\n",
                 QString::fromStdString(log).replace("\r\n", "\n"));
        QCOMPARE(control<QLabel>(w, "Label1")->text(), QString("Ready."));
        QVERIFY(idle(w));
        QVERIFY(f.messages.shown.empty());
        QVERIFY(f.window->diskCopied());
    }

    // Abort at the first block: that block is the last, the remainder follows it.
    void abortDuringARunEndsItAfterTheCurrentBlock() {
        DiskCopyFixture f(true);
        OperationWindow* w = openCopy(f);
        clickWhenEnabled(control<QAbstractButton>(w, "Command4"));
        clickControl(w, "CommandOpenDisk");
        QCOMPARE(f.disk(1, 0, 72), f.disk(0, 0, 72));
        QCOMPARE(f.disk(1, 72, kDiskSectors - 72), old(kDiskSectors - 72));
        QVERIFY(control<QLineEdit>(w, "txtabort")->text().isEmpty());
        QVERIFY(idle(w));
        QVERIFY(f.window->diskCopied());
    }

    // Exit shows the main window and clears the panel; diskcopied stays for the next window.
    void diskcopiedOutlivesTheWindow() {
        DiskCopyFixture f(true);
        QPointer<OperationWindow> w = openCopy(f);
        clickControl(w, "CommandOpenDisk");
        f.window->hide();
        clickControl(w, "Command3");
        deleteClosedWindows();
        QVERIFY(w.isNull());
        QVERIFY(f.window->isVisible());
        for (const char* cleared : {"Phsource", "Phdestination"}) {
            QVERIFY(f.find<QComboBox>(cleared)->currentText().isEmpty());
        }
        QVERIFY(f.shownText("txtstot").isEmpty());
        QVERIFY(f.shownText("Label48").isEmpty());
        QVERIFY(!f.nextEnabled());
        QVERIFY(f.window->diskCopied());
        QWidget* again = f.window->showWindow(WindowSlot::Disk2Disk);
        QVERIFY(again != nullptr);
        QVERIFY(f.window->diskCopied());
    }

    // The run reads the disk numbers at its start: a destination typed meanwhile that does not
    // exist closes the window, and nothing counts as copied.
    void aDiskThatCannotBeOpenedClosesTheWindow() {
        DiskCopyFixture f(true);
        QPointer<OperationWindow> w = openCopy(f);
        f.find<QComboBox>("Phdestination")->setEditText("7");
        clickControl(w, "CommandOpenDisk");
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{
                     "Error opening the drive.\r\nClose some applications and try again."});
        deleteClosedWindows();
        QVERIFY(w.isNull());
        QVERIFY(!f.window->diskCopied());
        QCOMPARE(f.disk(1, 0, kDiskSectors), old(kDiskSectors));
    }
};

QTEST_MAIN(Disk2DiskTest)
#include "disk2disk_test.moc"
