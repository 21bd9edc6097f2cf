// SPDX-License-Identifier: GPL-3.0-or-later
// frmMain on a virtual machine whose disks are the worker's (the built program): the create
// panel's drive list and its analysis of the first drive are the machine's, asked of the worker,
// and the runs share that worker.
#include <QComboBox>

#include "fsanalysis/ui/create_panel_fixture.h"
#include "support/sector_pattern.h"
#include "support/small_volumes.h"
#include "worker/task_choice.h"
#include "worker/worker_platform.h"
#include "worker/worker_tasks.h"

using sectorama::test::MainWindowFixture;

class WorkerPlatformWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void theCreatePanelListsTheDrivesTheWorkerFound() {
        std::shared_ptr<sectorama::worker::WorkerConnection> connection;
        std::unique_ptr<sectorama::Platform> local;
        MainWindowFixture f(
            [&connection](sectorama::test::MachineBuilder& machine) {
                machine.addDisk(0, 8192);
                // Two FAT volumes whose allocation the panel's analysis reads.
                for (const char* name : {"c.img", "d.img"}) {
                    sectorama::test::writePatternImage(machine.dir() / name, 4096, 4096);
                    sectorama::test::writeFatAllocation(machine.dir() / name, 4096, 3000);
                }
                machine.addImageVolume('c', "c.img", {{"label", "SYSTEM"}});
                machine.addImageVolume('d', "d.img", {{"label", "DATA"}});
                connection = std::make_shared<sectorama::worker::WorkerConnection>(
                    sectorama::workerCommand(SECTORAMA_WORKER_PATH, machine.dir().string()));
            },
            true,
            [&](std::unique_ptr<sectorama::Platform> machine)
                -> std::unique_ptr<sectorama::Platform> {
                local = std::move(machine);
                return std::make_unique<sectorama::WorkerPlatform>(*local, connection);
            });
        sectorama::WorkerTasks tasks(connection);
        f.window->setTasks(tasks);
        QVERIFY(connection->pid() > 0);

        f.click("Command16");
        auto* list = f.find<QComboBox>("drvDrive");
        const std::vector<sectorama::DriveEntry> drives = local->drives();
        QCOMPARE(list->count(), int(drives.size()));
        QVERIFY(list->count() >= 2);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->itemText(i), QString::fromStdString(drives[size_t(i)].entry));
        // The panel's analysis read the volume's first sectors and its bitmap through the worker.
        const auto ours = sectorama::test::analysedByTheCore(*local, "c:").analysis.sizes;
        const auto theirs = f.window->createPanel.analysis.sizes;
        QVERIFY(ours && theirs);
        QCOMPARE(theirs->completeSectors, ours->completeSectors);
        QCOMPARE(theirs->truncatedSectors, ours->truncatedSectors);
        QVERIFY(theirs->truncatedSectors < theirs->completeSectors);
        QVERIFY(f.messages.shown.empty());
        QCOMPARE(tasks.workerPid(), connection->pid());
    }
};

QTEST_MAIN(WorkerPlatformWindowTest)
#include "worker_platform_window_test.moc"
