// SPDX-License-Identifier: GPL-3.0-or-later
// The create panel's analysis on a virtual machine: choosing a drive or refreshing shows the
// core's results and draws the map; failures and diskettes leave or clear what they should.
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

#include "fsanalysis/ui/create_panel_fixture.h"

using sectorama::Rgb;
using sectorama::test::Analysis;
using sectorama::test::MainWindowFixture;

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Every column of the drawing, top and bottom row, in the colour the core gave it.
bool mapShows(const QImage& drawing, const std::vector<Rgb>& columns) {
    // The drawing must have one pixel column per map column and be 21 rows high; only its top and
    // bottom rows are checked.
    if (drawing.size() != QSize(int(columns.size()), 21)) return false;
    for (int i = 0; i < drawing.width(); ++i) {
        const Rgb c = columns[std::size_t(i)];
        for (int y : {0, drawing.height() - 1}) {
            // qRgb sets alpha to 0xff, so a transparent pixel of the right colour still fails.
            if (drawing.pixel(i, y) != qRgb(c.red, c.green, c.blue)) return false;
        }
    }
    return true;
}

// Only caption and value are compared, in order; rows that are equal but shuffled do not match.
bool sameDetails(const sectorama::DetailRows& a, const sectorama::DetailRows& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.caption == y.caption && x.value == y.value;
           });
}

// The panel holds and shows the core's analysis of a volume: counts, remark, label, captions, map,
// details; the options as they were.
void verifyShows(const MainWindowFixture& f, const Analysis& expected) {
    const sectorama::VolumeAnalysis& held = f.window->createPanel.analysis;
    QVERIFY(held.usage == expected.analysis.usage);
    QVERIFY(held.sizes == expected.analysis.sizes);
    // Both must be set, because the checks below dereference them.
    QVERIFY(expected.analysis.kind && expected.analysis.captions);
    QCOMPARE(f.find<QPlainTextEdit>("Text9")->toPlainText(), text(expected.analysis.remark));
    QCOMPARE(f.find<QLabel>("FSlbl")->text(), QString(kindLabel(*expected.analysis.kind)));
    QCOMPARE(f.find<QRadioButton>("Option1")->text(), text(expected.analysis.captions->complete));
    QCOMPARE(f.find<QRadioButton>("Option2")->text(), text(expected.analysis.captions->truncated));
    // After an analysis the truncated image is the preselected option, not the complete one.
    QVERIFY(!f.find<QRadioButton>("Option1")->isChecked());
    QVERIFY(f.find<QRadioButton>("Option2")->isChecked());
    QVERIFY(mapShows(sectorama::test::mapDrawing(f), expected.analysis.map.columns));
    QVERIFY(sameDetails(f.window->detailRows(), expected.details));
    QVERIFY(f.find("Command1")->isEnabled());
}

}  // namespace

// Qt Test runs each private slot as a test function; a slot ending in _data supplies the rows that
// its namesake reads with QFETCH.
class CreatePanelAnalysisTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Skipping in initTestCase skips every test of the class when any volume tool is absent.
        if (const std::string missing = sectorama::test::missingVolumeTools(); !missing.empty()) {
            QSKIP(missing.c_str());
        }
    }

    void choosingADriveShowsItsAnalysis_data() {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("detailRows");
        // Each row gives the drive, the file system label the panel should show, and the number of
        // detail rows the core gives for it.
        QTest::newRow("NTFS") << "c:"
                              << "NTFS" << 12;
        QTest::newRow("FAT16") << "d:"
                               << "FAT" << 16;
    }
    void choosingADriveShowsItsAnalysis() {
        QFETCH(QString, drive);
        QFETCH(QString, label);
        QFETCH(int, detailRows);
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        // Command16 opens the create panel, which analyses its preselected drive.
        f.click("Command16");
        // The other drive first, so that choosing this one is a change of the list.
        sectorama::test::chooseDrive(f, drive == "c:" ? "d:" : "c:");
        sectorama::test::chooseDrive(f, drive);

        // A second, independent analysis by the core is the reference that the panel's held result
        // must equal.
        const Analysis expected =
            sectorama::test::analysedByTheCore(*f.platform, drive.toStdString());
        verifyShows(f, expected);
        QCOMPARE(f.find<QLabel>("FSlbl")->text(), label);
        QCOMPARE(f.window->createPanel.analysis.usage->units, uint64_t{453});
        QCOMPARE(int(expected.details.size()), detailRows);
        const auto& columns = expected.analysis.map.columns;
        // If every column had the free colour, a panel that drew an empty map would still pass; at
        // least one column must show use.
        QVERIFY2(std::count(columns.begin(), columns.end(), sectorama::kFreeColour) < 453,
                 "a map with used clusters");
        QVERIFY(f.messages.shown.empty());
    }

    // Every way onto the panel analyses the drive it preselects, as choosing that drive does, so
    // that "Next >>" never finds an empty AnalysisRecord.
    void showingThePanelAnalysesItsPreselectedDrive_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::newRow("toolbar") << QStringList{"Command16"};
        QTest::newRow("forward from diagnostics") << QStringList{"cmdsmart", "CmdFwd"};
        QTest::newRow("back from restore, after a first visit")
            << QStringList{"Command16", "Command17", "CmcBack"};
    }
    void showingThePanelAnalysesItsPreselectedDrive() {
        QFETCH(QStringList, clicks);
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        // qPrintable gives the char pointer that click takes; the pointer lives only for that
        // call.
        for (const QString& name : clicks) f.click(qPrintable(name));
        // Each way onto the panel preselects c:, the NTFS drive.
        QVERIFY(f.find<QComboBox>("drvDrive")->currentText().startsWith("c:"));
        verifyShows(f, sectorama::test::analysedByTheCore(*f.platform, "c:"));
        QVERIFY(f.messages.shown.empty());
    }

    void refreshAnalysesTheCurrentDriveAgainAfterThePanelWasCleared() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        f.click("Command16");
        const Analysis expected = sectorama::test::analysedByTheCore(*f.platform, "c:");
        // clearcreate empties the map and the label; Command15 (refresh) must then analyse c:
        // again from nothing.
        f.window->clearcreate();
        QVERIFY(mapDrawingIsEmpty(f));
        QVERIFY(f.find<QLabel>("FSlbl")->text().isEmpty());
        f.click("Command15");
        verifyShows(f, expected);
    }

    void aBitmapThatCannotBeReadLeavesTheMapAndTheRecord() {
        MainWindowFixture f([](sectorama::test::MachineBuilder& m) {
            sectorama::test::madeVolumesMachine(m);
            // A 1 MiB image of zeros declared as NTFS cannot be decoded, so choosing it ends in
            // the drive-information error.
            std::ofstream(m.dir() / "volumes/e.img", std::ios::binary)
                << std::string(1 << 20, '\0');
            m.addImageVolume('e', "volumes/e.img", {{"label", "BROKEN"}, {"fs", "NTFS"}});
        });
        f.click("Command16");
        // The refresh makes sure c:'s map is drawn before it is captured as the picture that must
        // survive the failure.
        f.click("Command15");
        const QImage before = sectorama::test::mapDrawing(f);
        const auto usage = f.window->createPanel.analysis.usage;
        QVERIFY(usage);
        sectorama::test::chooseDrive(f, "e:");
        QVERIFY(f.messages.texts() ==
                std::vector<std::string>{sectorama::kErrorReadingDriveInformation});
        // QImage equality compares size, format and pixels, so any redraw or clearing fails here.
        QCOMPARE(sectorama::test::mapDrawing(f), before);
        // The counts of the bitmap stay; the decoder still writes the image counts.
        QVERIFY(f.window->createPanel.analysis.usage == usage);
        QVERIFY(f.find("Command1")->isEnabled());
    }

    void aDisketteClearsTheMapAndOffersTheCompleteImage() {
        MainWindowFixture f([](sectorama::test::MachineBuilder& m) {
            sectorama::test::madeVolumesMachine(m);
            // 1440 KiB of zeros; the expected sizes of 2880 sectors follow from 1440 × 1024 / 512.
            std::ofstream(m.dir() / "volumes/a.img", std::ios::binary)
                << std::string(1440 * 1024, '\0');
            m.addImageVolume('a', "volumes/a.img", {{"fs", "FAT"}});
        });
        f.click("Command16");
        sectorama::test::chooseDrive(f, "c:");
        QVERIFY(!mapDrawingIsEmpty(f));
        sectorama::test::chooseDrive(f, "a:");
        QVERIFY(mapDrawingIsEmpty(f));
        QVERIFY(f.find<QRadioButton>("Option1")->isChecked());
        QVERIFY(!f.find<QRadioButton>("Option2")->isChecked());
        QCOMPARE(f.find<QRadioButton>("Option1")->text(),
                 QString("Complete diskette image - 1.44 Mb"));
        QCOMPARE(f.find<QRadioButton>("Option2")->text(),
                 QString("Truncated diskette image - 1.44 Mb"));
        QVERIFY(f.window->createPanel.analysis.sizes == (sectorama::ImageSizes{2880, 2880}));
        // A diskette does not update the file system label, so the one from c: remains.
        QCOMPARE(f.find<QLabel>("FSlbl")->text(), QString("NTFS"));  // left as it was
        QVERIFY(f.find("Command1")->isEnabled());
    }

  private:
    static bool mapDrawingIsEmpty(const MainWindowFixture& f) {
        // The picture is cleared by showing no pixmap, which converts to a null QImage.
        return sectorama::test::mapDrawing(f).isNull();
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because this Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(CreatePanelAnalysisTest)
#include "create_panel_analysis_test.moc"
