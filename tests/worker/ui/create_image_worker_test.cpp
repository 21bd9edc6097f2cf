// SPDX-License-Identifier: GPL-3.0-or-later
// frmMain's create image window with its runs in the worker (the built program, on the test's
// virtual machine): the image, the log and the window's state come out as with a run in-process,
// and a second run goes to the same worker.
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "fsanalysis/ui/create_panel_fixture.h"
#include "shell/ui/window_controls.h"
#include "worker/task_choice.h"
#include "worker/worker_tasks.h"

using sectorama::test::clickControl;
using sectorama::test::control;
using sectorama::test::MainWindowFixture;
using sectorama::test::operationIdle;
using sectorama::test::panelControl;
using sectorama::test::readAt;
using sectorama::ui::WindowSlot;

namespace {

QWidget* openCreateImage(MainWindowFixture& f, const std::string& file) {
    f.click("Command16");
    sectorama::test::chooseDrive(f, "c:");
    sectorama::test::clickOption(f, "Option1");
    sectorama::test::chooseImageFile(f, file);
    QTest::mouseClick(panelControl(f, "Command7"), Qt::LeftButton);
    return f.window->windows().window(WindowSlot::CreateImage);
}

}  // namespace

class CreateImageWorkerTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (const std::string missing = sectorama::test::missingVolumeTools(); !missing.empty()) {
            QSKIP(missing.c_str());
        }
    }

    void aRunInTheWorkerWritesTheImageAndTheWindowShowsIt() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        sectorama::WorkerTasks worker(
            sectorama::workerCommand(SECTORAMA_WORKER_PATH, f.dir.path().string()));
        f.window->setTasks(worker);
        const std::filesystem::path file = f.dir / "c.RAWC";
        QWidget* w = openCreateImage(f, file.string());
        QVERIFY(w != nullptr);
        clickControl(w, "Command2");

        const int64_t sectors = f.window->createPanel.analysis.sizes->completeSectors;
        const pid_t first = worker.workerPid();
        QVERIFY(first > 0);
        // A complete NTFS image: the volume, then its boot sector once more.
        const auto volume = f.dir / "volumes/c.img";
        const uint64_t bytes = uint64_t(sectors) * 512;
        QCOMPARE(std::filesystem::file_size(file), bytes + 512);
        QVERIFY(readAt(file, 0, bytes) == readAt(volume, 0, bytes));
        QVERIFY(readAt(file, bytes, 512) == readAt(volume, 0, 512));
        const QStringList log = control<QPlainTextEdit>(w, "txtLog")->toPlainText().split('\n');
        QCOMPARE(log.front(), QString("Opened_Disk_Handle for Drive c: = Success ..."));
        QVERIFY(log.contains(QString("Number of sectors to image: %1").arg(sectors)));
        QVERIFY(log.contains("FS_NTFS: adding backup boot sector to image file."));
        QCOMPARE(log.back(), QString("last error block:0"));
        QCOMPARE(control<QLabel>(w, "Label1")->text(), QString("Ready."));
        auto* bar = control<QProgressBar>(w, "ProgressBar1");
        QCOMPARE(bar->maximum(), int(sectors / 64));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(operationIdle(w, "Command2"));
        QVERIFY(f.messages.shown.empty());

        // The next run over the image asks nothing more of the worker's start.
        std::filesystem::remove(file);
        clickControl(w, "Command2");
        QCOMPARE(worker.workerPid(), first);
        QCOMPARE(std::filesystem::file_size(file), bytes + 512);
    }
};

QTEST_MAIN(CreateImageWorkerTest)
#include "create_image_worker_test.moc"
