// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of CreateImage driven through its buttons on a virtual machine: the copy and its log,
// Abort, the panel changed during a run, a source that cannot be opened, and the ways the
// window closes, each of which clears the create panel.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "device/open_for_operation.h"
#include "device/open_modes.h"
#include "fsanalysis/ui/create_panel_fixture.h"
#include "imaging/image_creation_plan.h"
#include "platform/volume/fat_volume.h"
#include "rescue/image_checksum.h"
#include "rescue/map_names.h"
#include "shell/ui/window_controls.h"

using sectorama::test::clickControl;
using sectorama::test::control;
using sectorama::test::deleteClosedWindows;
using sectorama::test::MachineBuilder;
using sectorama::test::MainWindowFixture;
using sectorama::test::operationIdle;
using sectorama::test::panelControl;
using sectorama::test::readAt;
using sectorama::ui::WindowSlot;

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kBlock = 64 * kSector;

QWidget* createImage(const MainWindowFixture& f) {
    return f.window->windows().window(WindowSlot::CreateImage);
}

// On the create panel: c: chosen, the option, the destination, then "Next >>".
QWidget* openCreateImage(MainWindowFixture& f, bool complete, const std::string& file) {
    f.click("Command16");
    sectorama::test::chooseDrive(f, "c:");
    if (complete) sectorama::test::clickOption(f, "Option1");
    sectorama::test::chooseImageFile(f, file);
    QTest::mouseClick(panelControl(f, "Command7"), Qt::LeftButton);
    return createImage(f);
}

int64_t sectorsOf(const MainWindowFixture& f, bool complete) {
    const sectorama::ImageSizes sizes = f.window->createPanel.analysis.sizes.value();
    return complete ? sizes.completeSectors : sizes.truncatedSectors;
}

// The log of a run of S sectors of c: into `file` that read everything.
QString expectedLog(const std::string& file, int64_t sectors, bool bootSectorCopy) {
    const int64_t blocks = sectors / 64;
    const int64_t rest = sectors % 64;
    QStringList lines{"Opened_Disk_Handle for Drive c: = Success ...",
                      "Drive was succesfully locked for exclusive access = True",
                      QString::fromStdString("Opening image file: " + file + " ..."),
                      QString("Number of sectors to image: %1").arg(sectors),
                      QString("Blocks to read:%1").arg(blocks),
                      QString("count = %1").arg(blocks + 1),
                      QString::number(rest)};
    if (rest != 0) {
        lines << QString("rest bytes: %1").arg(rest * 512)
              << QString("rest bytes read:%1").arg(rest * 512);
    }
    if (bootSectorCopy) lines << "FS_NTFS: adding backup boot sector to image file.";
    lines << "Flushing cache request sent ... "
          << "Closing file request sent ... "
          << "Blocks not read:0 (64 sectors/block)"
          << "Unreadable sectors:0"
          << "last error block:0";
    return lines.join('\n');
}

QString logOf(QWidget* window) {
    return control<QPlainTextEdit>(window, "txtLog")->toPlainText();
}

// Runs `step` after `pumps` more message pumps.
void afterPumps(QObject* context, int pumps, const std::function<void()>& step) {
    QTimer::singleShot(0, context, [=] {
        if (pumps == 0) {
            step();
        } else {
            afterPumps(context, pumps - 1, step);
        }
    });
}

// Runs `step` in the run's message pump of block k (0: the pump just before the first block),
// where the run serves the user's clicks. The count starts at the log line "Blocks to read:".
void inBlockPump(QWidget* window, int k, const std::function<void()>& step) {
    auto* log = control<QPlainTextEdit>(window, "txtLog");
    auto armed = std::make_shared<QMetaObject::Connection>();
    *armed = QObject::connect(log, &QPlainTextEdit::textChanged, window, [=] {
        if (!log->toPlainText().contains("Blocks to read:")) return;
        QObject::disconnect(*armed);
        afterPumps(window, k, step);
    });
}

// The file holds the volume's first `sectors` sectors, then the volume's sector 0 when asked.
void verifyImage(const std::filesystem::path& file, const std::filesystem::path& volume,
                 uint64_t sectors, bool bootSectorCopy) {
    QCOMPARE(std::filesystem::file_size(file), (sectors + (bootSectorCopy ? 1 : 0)) * kSector);
    QVERIFY(readAt(file, 0, sectors * kSector) == readAt(volume, 0, sectors * kSector));
    if (bootSectorCopy)
        QVERIFY(readAt(file, sectors * kSector, kSector) == readAt(volume, 0, kSector));
}

// True when the panel was cleared (clearcreate).
bool panelCleared(const MainWindowFixture& f) {
    return panelControl<QLabel>(f, "Label11")->text().isEmpty() &&
           panelControl<QLabel>(f, "FSlbl")->text().isEmpty() &&
           panelControl<QPlainTextEdit>(f, "Text9")->toPlainText().isEmpty() &&
           sectorama::test::mapDrawing(f).isNull();
}

}  // namespace

class CreateImageRunTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (const std::string missing = sectorama::test::missingVolumeTools(); !missing.empty()) {
            QSKIP(missing.c_str());
        }
    }

    void aRunCopiesTheVolumeAndLogsEachStage_data() {
        QTest::addColumn<bool>("complete");
        QTest::newRow("truncated") << false;
        QTest::newRow("complete NTFS, with the boot sector copy") << true;
    }
    void aRunCopiesTheVolumeAndLogsEachStage() {
        QFETCH(bool, complete);
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        const std::string file = (f.dir / (complete ? "c.RAWC" : "c.RAWT")).string();
        QWidget* w = openCreateImage(f, complete, file);
        clickControl(w, "Command2");

        const int64_t sectors = sectorsOf(f, complete);
        QVERIFY2(sectors > 64 * 10, "a run of many blocks");
        verifyImage(file, f.dir / "volumes/c.img", uint64_t(sectors), complete);
        QCOMPARE(logOf(w), expectedLog(file, sectors, complete));
        QCOMPARE(control<QLabel>(w, "Label1")->text(), QString("Ready."));
        auto* bar = control<QProgressBar>(w, "ProgressBar1");
        QCOMPARE(bar->maximum(), int(sectors / 64));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(operationIdle(w, "Command2"));
        QVERIFY(f.messages.shown.empty());
    }

    // A FAT sector lost in both copies: choosing the drive warns that the clusters it describes
    // count as used, and a run of a truncated image first says why the image is longer.
    void aTruncatedImageLongerForAnUnreadableFatSectorSaysWhy() {
        MainWindowFixture f([](MachineBuilder& m) {
            std::filesystem::create_directories(m.dir() / "volumes");
            const auto image = m.dir() / "volumes/c.img";
            const std::string problem =
                sectorama::test::makeFatVolume(image, 16, 16384, sectorama::test::kFragmentedFill);
            if (!problem.empty()) qFatal("cannot make the volume: %s", problem.c_str());
            const auto layout = sectorama::fatLayout(readAt(image, 0, kSector));
            if (!layout) qFatal("no FAT layout");
            // Sector 8 of the FAT, past the files, in both copies.
            const uint64_t lost = layout->reservedSectors + 8;
            m.addImageVolume('c', "volumes/c.img",
                             {{"label", "DATA"},
                              {"unreadable", std::to_string(lost) + ", " +
                                                 std::to_string(lost + layout->sectorsPerFat)}});
        });
        const std::string file = (f.dir / "c.RAWT").string();
        const std::string lost = "1 sector of the FAT could not be read from any of its copies";
        QWidget* w = openCreateImage(f, false, file);
        // Each analysis warns: the one of the panel's first drive, and the one of the choice.
        QVERIFY(!f.messages.shown.empty());
        for (const auto& shown : f.messages.shown) {
            QCOMPARE(shown.text, lost + ": the 256 clusters it describes are counted as used.");
            QCOMPARE(shown.icon, sectorama::MsgIcon::Warning);
        }
        const auto damage = f.window->createPanel.analysis.mapDamage;
        QVERIFY(damage && damage->readableTruncatedSectors);
        clickControl(w, "Command2");

        const int64_t sectors = sectorsOf(f, false);
        QCOMPARE(
            logOf(w).split('\n').front(),
            QString::fromStdString("Truncated image " +
                                   std::to_string(sectors - *damage->readableTruncatedSectors) +
                                   " sectors longer: " + lost +
                                   ", so the 256 clusters it describes are imaged as used."));
        QCOMPARE(std::filesystem::file_size(file), uint64_t(sectors) * kSector);
        // The run found unreadable sectors: its log says what they cost in files, and the
        // damaged-files window lists the same, with the FAT's own line among its remarks.
        const QString summary = logOf(w).split('\n').filter("Damaged files: ").value(0);
        QVERIFY2(!summary.isEmpty(), qPrintable(logOf(w)));
        QWidget* damaged = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmDamaged" && top->isVisible()) damaged = top;
        QVERIFY(damaged != nullptr);
        QCOMPARE(damaged->findChild<QLabel*>("lblSummary")->text(), summary.trimmed());
        auto* remarks = damaged->findChild<QListWidget*>("lstRemarks");
        QVERIFY(remarks->count() > 0);
        QVERIFY(remarks->item(0)->text().startsWith("c: FAT"));
        damaged->close();
    }

    void abortMakesTheNextBlockTheLastAndASecondRunCopiesAll() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        const std::filesystem::path file = f.dir / "c.RAWC";
        const std::filesystem::path volume = f.dir / "volumes/c.img";
        QWidget* w = openCreateImage(f, true, file.string());
        inBlockPump(w, 10, [w] { clickControl(w, "Command4"); });
        clickControl(w, "Command2");

        const uint64_t sectors = uint64_t(sectorsOf(f, true));
        const uint64_t blocks = sectors / 64;
        const uint64_t rest = sectors % 64;
        QVERIFY2(blocks > 1000, "a run long enough to be aborted");
        // Block 10 is finished and block 11 copied as the last; then the remainder read right
        // after it, then the boot sector copy.
        const uint64_t copied = 11;
        QCOMPARE(std::filesystem::file_size(file), copied * kBlock + rest * kSector + kSector);
        QVERIFY(readAt(file, 0, copied * kBlock) == readAt(volume, 0, copied * kBlock));
        QVERIFY(readAt(file, copied * kBlock, rest * kSector) ==
                readAt(volume, copied * kBlock, rest * kSector));
        QVERIFY(readAt(file, copied * kBlock + rest * kSector, kSector) ==
                readAt(volume, 0, kSector));
        auto* bar = control<QProgressBar>(w, "ProgressBar1");
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(control<QLineEdit>(w, "txtAbort")->text().isEmpty());
        QVERIFY(operationIdle(w, "Command2"));

        clickControl(w, "Command2");
        verifyImage(file, volume, sectors, true);
    }

    void theOptionIsLookedAtAgainAfterTheBlocks() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        const std::filesystem::path file = f.dir / "c.RAWT";
        QWidget* w = openCreateImage(f, false, file.string());
        // The panel stays usable during the run: the complete option chosen meanwhile adds the
        // boot sector copy to the truncated count taken at the start.
        inBlockPump(w, 5, [&f] { sectorama::test::clickOption(f, "Option1"); });
        clickControl(w, "Command2");
        const int64_t truncated = sectorsOf(f, false);
        verifyImage(file, f.dir / "volumes/c.img", uint64_t(truncated), true);
    }

    // Only the kind is looked at again: a file chosen on the panel during the run is not where
    // the run writes. The image, its map and its checksum are those of the file it started with.
    void anotherFileChosenDuringTheRunIsNotWrittenTo() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        const std::filesystem::path file = f.dir / "c.RAWT";
        const std::string other = (f.dir / "other.RAWT").string();
        QWidget* w = openCreateImage(f, false, file.string());
        inBlockPump(w, 5, [&f, &other] {
            f.window->createPanel.Label11->setText(QString::fromStdString(other));
        });
        clickControl(w, "Command2");
        verifyImage(file, f.dir / "volumes/c.img", uint64_t(sectorsOf(f, false)), false);
        QVERIFY(std::filesystem::exists(sectorama::checksumPathOf(file.string())));
        QVERIFY(std::filesystem::exists(sectorama::imageMapPath(file.string())));
        for (const std::string& written :
             {other, sectorama::checksumPathOf(other), sectorama::imageMapPath(other)})
            QVERIFY2(!std::filesystem::exists(written), written.c_str());
    }

    void aSourceThatCannotBeOpenedClosesTheWindow() {
        MainWindowFixture f([](MachineBuilder& m) {
            std::filesystem::create_directories(m.dir() / "volumes");
            std::ofstream(m.dir() / "volumes/c.img", std::ios::binary)
                << std::string(1 << 20, '\0');
            m.addImageVolume('c', "volumes/c.img",
                             {{"label", "SYSTEM"}, {"fs", "NTFS"}, {"open", "denied"}});
        });
        const std::filesystem::path file = f.dir / "c.RAWT";
        f.click("Command16");
        sectorama::test::chooseImageFile(f, file.string());
        // As an analysis before the volume was taken away.
        f.window->createPanel.analysis.sizes = sectorama::ImageSizes{100, 100};
        f.messages.shown.clear();
        QTest::mouseClick(panelControl(f, "Command7"), Qt::LeftButton);
        QPointer<QWidget> w = createImage(f);
        QVERIFY(w != nullptr);
        clickControl(w, "Command2");

        QVERIFY(f.messages.texts() == std::vector<std::string>{sectorama::kErrorOpeningDrive});
        QCOMPARE(f.messages.shown.front().icon, sectorama::MsgIcon::Error);
        deleteClosedWindows();
        QVERIFY(w.isNull());
        QVERIFY(createImage(f) == nullptr);
        QVERIFY(panelCleared(f));
        QVERIFY(!std::filesystem::exists(file));
    }

    // The panel may change while the window is open; a run that finds nothing to image (here an
    // analysis that gave no count) is refused before it opens anything.
    void aRunWithNothingToImageIsRefusedAndWritesNoFile() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        const std::filesystem::path file = f.dir / "c.RAWT";
        QWidget* w = openCreateImage(f, false, file.string());
        f.window->createPanel.analysis.sizes->truncatedSectors = 0;
        clickControl(w, "Command2");
        QCOMPARE(f.messages.texts(), std::vector<std::string>{sectorama::kNothingToImage});
        QCOMPARE(f.messages.shown.front().icon, sectorama::MsgIcon::Warning);
        QVERIFY(!std::filesystem::exists(file));
        QVERIFY(logOf(w).isEmpty());
        QVERIFY(operationIdle(w, "Command2"));
    }

    void closingDuringARunWaitsForTheRunToEnd_data() {
        QTest::addColumn<bool>("byMainWindow");
        QTest::newRow("close box") << false;
        QTest::newRow("the main window closing") << true;
    }
    void closingDuringARunWaitsForTheRunToEnd() {
        QFETCH(bool, byMainWindow);
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        const std::filesystem::path file = f.dir / "c.RAWC";
        QPointer<QWidget> w = openCreateImage(f, true, file.string());
        bool openAfterTheRequest = false;
        inBlockPump(w, 3, [&] {
            if (byMainWindow) {
                f.window->close();
            } else {
                clickControl(w, "imgTitleClose");
            }
            openAfterTheRequest = w->isVisible();
        });
        clickControl(w, "Command2");

        QVERIFY(openAfterTheRequest);
        QVERIFY(!w.isNull());
        QVERIFY(!w->isVisible());
        // The run went on to its closing lines, ended early by the abort the close requested,
        // and closed the file before the window went.
        QVERIFY(logOf(w).endsWith("last error block:0"));
        QVERIFY(std::filesystem::file_size(file) < (uint64_t(sectorsOf(f, true)) + 1) * kSector);
        QVERIFY(
            sectorama::openDevice(*f.platform, file.string(), sectorama::OpenMode::modeImageCreate)
                .ok());
        QVERIFY(panelCleared(f));
        deleteClosedWindows();
        QVERIFY(w.isNull());
    }

    void everyWayOfClosingClearsThePanel_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("showsMain");
        QTest::newRow("Exit") << "Command3" << true;
        QTest::newRow("close box") << "imgTitleClose" << false;
    }
    void everyWayOfClosingClearsThePanel() {
        QFETCH(QString, button);
        QFETCH(bool, showsMain);
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        const std::string file = (f.dir / "c.RAWT").string();
        QPointer<QWidget> w = openCreateImage(f, false, file);
        clickControl(w, "Command2");
        f.window->hide();
        clickControl(w, qPrintable(button));
        QCOMPARE(f.window->isVisible(), showsMain);
        QVERIFY(panelCleared(f));
        deleteClosedWindows();
        QVERIFY(w.isNull());

        // Opened again, it starts idle with an empty log.
        f.window->show();
        sectorama::test::chooseImageFile(f, file);
        QTest::mouseClick(panelControl(f, "Command7"), Qt::LeftButton);
        QWidget* again = createImage(f);
        QVERIFY(again != nullptr && again->isVisible());
        QVERIFY(logOf(again).isEmpty());
        QVERIFY(control<QLabel>(again, "Label1")->text().isEmpty());
        QVERIFY(operationIdle(again, "Command2"));
    }
};

QTEST_MAIN(CreateImageRunTest)
#include "create_image_run_test.moc"
