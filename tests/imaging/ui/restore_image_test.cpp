// SPDX-License-Identifier: GPL-3.0-or-later
// RestoreImage on a virtual machine: a run writes the image onto the panel's destination with
// the core's log, an NTFS image onto a larger NTFS volume ends in its enlargement (the program
// stays), Abort, a destination that cannot be opened, and leaving the window.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>

#include "imaging/ui/restore_machine.h"
#include "platform/volume/restore_marker.h"
#include "shell/ui/operation_window.h"
#include "shell/ui/window_controls.h"
#include "support/run_tool.h"

using sectorama::MsgIcon;
using sectorama::test::BootKind;
using sectorama::test::clickControl;
using sectorama::test::clickWhenEnabled;
using sectorama::test::control;
using sectorama::test::deleteClosedWindows;
using sectorama::test::filledSectors;
using sectorama::test::kOldByte;
using sectorama::test::operationIdle;
using sectorama::test::RestoreFixture;
using sectorama::ui::OperationWindow;
using sectorama::ui::WindowSlot;

namespace {

// RestoreImage opened by "Next >>" for the image onto the destination (safe mode: no warning).
OperationWindow* openRestore(RestoreFixture& f, char destination, const std::string& image) {
    f.chooseDestination(destination);
    f.chooseImage(image);
    f.click("Command24");
    auto* window =
        qobject_cast<OperationWindow*>(f.window->windows().window(WindowSlot::RestoreImage));
    if (window == nullptr) qFatal("RestoreImage did not open");
    return window;
}

bool idle(const QWidget* window) {
    return operationIdle(window, "Command2");
}

void makeNtfs(const std::filesystem::path& file, uint64_t bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).close();
    std::filesystem::resize_file(file, bytes);
    const auto made = sectorama::test::runTool({"mkntfs", "-F", "-Q", "-q", file.string()});
    if (made.exitCode != 0) qFatal("mkntfs: %s", made.output.c_str());
}

std::vector<uint8_t> old(uint64_t sectors) {
    return filledSectors(sectors, kOldByte);
}

}  // namespace

class RestoreImageTest : public QObject {
    Q_OBJECT

  private slots:
    void theWindowHasItsOwnNamesAndStartsIdle() {
        RestoreFixture f(true);
        OperationWindow* w = openRestore(f, 'e', f.makeImage("e.RAWC", BootKind::Ntfs, 200, 64));
        QCOMPARE(w->objectName(), QString("RestoreImage"));
        QCOMPARE(w->windowTitle(), QString("Restore Image File"));
        QCOMPARE(w->size(), QSize(467, 285));
        QCOMPARE(control<QAbstractButton>(w, "Command2")->text(), QString("&Restore image file"));
        QCOMPARE(control<QAbstractButton>(w, "Command4")->text(), QString("&Abort"));
        QCOMPARE(control<QAbstractButton>(w, "Command3")->text(), QString("&Exit"));
        QVERIFY(idle(w));
        QVERIFY(control<QPlainTextEdit>(w, "txtlogrest")->isReadOnly());
        QVERIFY(control<QLineEdit>(w, "txtabort")->isHidden());
        QVERIFY(control<QLabel>(w, "Label1")->text().isEmpty());
    }

    // A truncated image of 130 sectors onto an NTFS volume of the size it states, which fills its
    // partition (j:, 201 sectors: the file system and its backup boot sector).
    void aRunWritesTheImageOntoTheDestination() {
        RestoreFixture f(true, {}, [](sectorama::test::MachineBuilder& m) {
            const auto volume = m.dir() / "volumes/j.img";
            const std::vector<uint8_t> bytes = filledSectors(201, kOldByte);
            std::ofstream(volume, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            sectorama::test::writeAt(volume, 0, sectorama::test::bootSector(BootKind::Ntfs, 200));
            m.addImageVolume('j', volume, {{"label", "EXACT"}, {"fs", "NTFS"}});
        });
        const std::string image = f.makeImage("j.RAWT", BootKind::Ntfs, 200, 130);
        OperationWindow* w = openRestore(f, 'j', image);
        clickControl(w, "Command2");
        QCOMPARE(f.volume('j', 0, 130), f.image(image, 0, 130));
        // The sector after the file system (200 sectors) gets the boot sector, as NTFS keeps it.
        QCOMPARE(f.volume('j', 130, 70), old(70));
        QCOMPARE(f.volume('j', 200, 1), f.image(image, 0, 1));
        const std::string log =
            "Opened_Disk_Handle for Drive j: = Success ...\r\n"
            "Drive was succesfully locked for exclusive access = True\r\n"
            "Opening image file: " +
            image +
            " ...\r\n"
            "file opened success.\r\n"
            "sectors to read:130\r\n"
            "blocks to read:2\r\n"
            "count = 3\r\n"
            "2\r\n"
            "rest bytes: 1024\r\n"
            "rest bytes read:1024\r\n"
            "Flushing cache request sent ... \r\n"
            "Closing file request sent ... \r\n"
            "ready ... \r\n";
        QCOMPARE(w->logText(), log);
        QString shown = QString::fromStdString(log).replace("\r\n", "\n");
        shown.chop(1);
        QCOMPARE(control<QPlainTextEdit>(w, "txtlogrest")->toPlainText(), shown);
        QCOMPARE(control<QLabel>(w, "Label1")->text(), QString("Ready."));
        QCOMPARE(control<QProgressBar>(w, "ProgressBar1")->value(), 2);
        QVERIFY(idle(w));
        QVERIFY(f.messages.shown.empty());
        QCOMPARE(f.programEnds, 0);
        QVERIFY(w->isVisible());
    }

    // The image's NTFS is none that ntfsresize can grow to fill d:'s 512 sectors (the partition
    // decides, not the 1000 that d:'s boot sector stated): the run says why and the window stays,
    // the program too.
    void anNtfsImageOntoALargerVolumeThatCannotBeEnlargedSaysWhyAndStays() {
        RestoreFixture f(true);
        const std::string image = f.makeImage("d.RAWC", BootKind::Ntfs, 200, 201);
        OperationWindow* w = openRestore(f, 'd', image);
        clickControl(w, "Command2");
        QCOMPARE(f.volume('d', 0, 201), f.image(image, 0, 201));
        QCOMPARE(f.messages.shown.size(), std::size_t{1});
        QVERIFY(f.messages.shown[0].text.starts_with(
            "The file system on d: could not be enlarged to 511 sectors:"));
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Error);
        QVERIFY(f.events().empty());
        QCOMPARE(f.programEnds, 0);
        QVERIFY(idle(w));
        QVERIFY(w->isVisible());
    }

    // A real NTFS image onto a larger real NTFS volume: the file system is grown, the log says no
    // restart is needed, and the program stays.
    void anNtfsImageOntoALargerNtfsVolumeIsEnlargedWithoutARestart() {
        for (const char* tool : {"mkntfs", "ntfsresize", "ntfsfix"}) {
            if (!sectorama::test::haveTool(tool))
                QSKIP("mkntfs, ntfsresize or ntfsfix is not installed");
        }
        std::filesystem::path volume;
        RestoreFixture f(true, {}, [&volume](sectorama::test::MachineBuilder& m) {
            volume = m.dir() / "volumes/i.img";
            makeNtfs(volume, 4 << 20);
            m.addImageVolume('i', volume, {{"label", "REAL"}});
        });
        const auto image = f.dir / "real.RAWC";  // a complete image is the whole volume
        makeNtfs(image, 3 << 20);
        OperationWindow* w = openRestore(f, 'i', image.string());
        clickControl(w, "Command2");
        QVERIFY(f.messages.shown.empty());
        QVERIFY(f.events().empty());
        QCOMPARE(f.programEnds, 0);
        QVERIFY(idle(w));
        const auto check = sectorama::test::runTool({"ntfsfix", "-n", volume.string()});
        QVERIFY2(check.exitCode == 0, check.output.c_str());
    }

    // Abort at the first block: that block is the last, then the remainder after it. The boot
    // sector and its backup are not written: the restore marker stays in sector 0, and the log
    // says so.
    void abortDuringARunEndsItAfterTheCurrentBlock() {
        RestoreFixture f(true);
        const std::string image = f.makeImage("e.RAWC", BootKind::Ntfs, 200, 330);
        OperationWindow* w = openRestore(f, 'e', image);
        clickWhenEnabled(control<QAbstractButton>(w, "Command4"));
        clickControl(w, "Command2");
        QVERIFY(sectorama::readRestoreMarker(f.volume('e', 0, 1)));
        QCOMPARE(f.volume('e', 1, 73), f.image(image, 1, 73));
        QCOMPARE(f.volume('e', 74, 330 - 74), old(330 - 74));
        QVERIFY(w->logText().find("Restore aborted: the boot sector is not restored") !=
                std::string::npos);
        QVERIFY(control<QLineEdit>(w, "txtabort")->text().isEmpty());
        QCOMPARE(control<QLabel>(w, "Label1")->text(), QString("Ready."));
        QVERIFY(idle(w));
    }

    // The panel stays usable during a run: a Back click meanwhile empties it, and the run goes on
    // with what it restores, onto the volume it opened: the size adjustment follows from the image
    // and d:'s partition, not from the panel.
    void theRunGoesOnWhenThePanelIsEmptiedMeanwhile() {
        RestoreFixture f(true);
        const std::string image = f.makeImage("d.RAWC", BootKind::Ntfs, 200, 201);
        OperationWindow* w = openRestore(f, 'd', image);
        clickWhenEnabled(f.find<QAbstractButton>("Command23"), control(w, "Command4"));
        clickControl(w, "Command2");
        QVERIFY(f.shownText("lblbewaar").isEmpty());
        QCOMPARE(f.volume('d', 0, 201), f.image(image, 0, 201));
        QVERIFY(w->logText().find("File system resize ford: requested ...\r\n"
                                  "Opened_Disk_Handle for Drive d: = Success ...\r\n"
                                  "FS needs to be resized to:511 sectors\r\n") !=
                std::string::npos);
        QCOMPARE(f.programEnds, 0);
        QVERIFY(f.events().empty());
    }

    // The run reads drvDrive2 at its start: a destination changed meanwhile that cannot be opened
    // closes the window and nothing is written.
    void aDestinationThatCannotBeOpenedClosesTheWindow() {
        RestoreFixture f(true);
        const std::string image = f.makeImage("e.RAWC", BootKind::Ntfs, 200, 64);
        QPointer<OperationWindow> w = openRestore(f, 'e', image);
        f.chooseDestination('h');
        f.messages.shown.clear();
        clickControl(w, "Command2");
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{
                     "Error opening the drive.\r\nClose some applications and try again."});
        deleteClosedWindows();
        QVERIFY(w.isNull());
        QVERIFY(f.window->windows().window(WindowSlot::RestoreImage) == nullptr);
        QCOMPARE(f.volume('e', 1, 63), old(63));
        QCOMPARE(f.volume('h', 1, 63), old(63));
    }

    // Exit clears the restore panel; every way of closing shows the main window again.
    void leavingTheWindowShowsTheMainWindow_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("Exit") << "Command3" << true;
        QTest::newRow("close box") << "imgTitleClose" << false;
    }
    void leavingTheWindowShowsTheMainWindow() {
        QFETCH(QString, how);
        QFETCH(bool, cleared);
        RestoreFixture f(true);
        const std::string image = f.makeImage("e.RAWC", BootKind::Ntfs, 200, 64);
        QPointer<OperationWindow> w = openRestore(f, 'e', image);
        f.window->hide();
        clickControl(w, qPrintable(how));
        deleteClosedWindows();
        QVERIFY(w.isNull());
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.shownText("Label29").isEmpty(), cleared);
        QCOMPARE(f.shownText("lblbewaar").isEmpty(), cleared);
        QCOMPARE(f.nextEnabled(), !cleared);
    }
};

QTEST_MAIN(RestoreImageTest)
#include "restore_image_test.moc"
