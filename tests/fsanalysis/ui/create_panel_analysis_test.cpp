// The create panel's analysis on a virtual machine: choosing a drive or refreshing shows the
// core's results and draws the map; failures and diskettes leave or clear what they should.
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

#include "fsanalysis/ui/create_panel_fixture.h"

using sectorama::MainState;
using sectorama::Rgb;
using sectorama::test::Analysis;
using sectorama::test::MainWindowFixture;

namespace {

// The fields of the AnalysisRecord and the sector counts, by caption.
const std::pair<const char*, std::string MainState::*> kRecord[] = {
    {"BMP Buffer Size", &MainState::Text1},
    {"No. Clusters", &MainState::Text6},
    {"Units", &MainState::Text2},
    {"Bytes per unit", &MainState::Text3},
    {"Last used unit", &MainState::Text4},
    {"Calculated cluster count", &MainState::Text5},
    {"Used clusters", &MainState::Text8},
    {"Last filled cluster", &MainState::Text7},
    {"Sect2Image complete", &MainState::txtImCompl},
    {"Sect2Image cutt-off", &MainState::txtImCutt},
};

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Every column of the drawing, top and bottom row, in the colour the core gave it.
bool mapShows(const QImage& drawing, const std::vector<Rgb>& columns) {
    if (drawing.size() != QSize(int(columns.size()), 21)) return false;
    for (int i = 0; i < drawing.width(); ++i) {
        const Rgb c = columns[std::size_t(i)];
        for (int y : {0, drawing.height() - 1}) {
            if (drawing.pixel(i, y) != qRgb(c.red, c.green, c.blue)) return false;
        }
    }
    return true;
}

bool sameDetails(const sectorama::DetailRows& a, const sectorama::DetailRows& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.caption == y.caption && x.value == y.value;
           });
}

// The panel shows the core's analysis: record, remark, label, captions, options, map, details.
void verifyShows(const MainWindowFixture& f, const Analysis& expected) {
    for (const auto& [caption, field] : kRecord) {
        QVERIFY2(f.window->state().*field == expected.state.*field, caption);
    }
    QCOMPARE(f.find<QPlainTextEdit>("Text9")->toPlainText(), text(expected.panel.Text9));
    QCOMPARE(f.find<QLabel>("FSlbl")->text(), text(expected.panel.FSlbl));
    QCOMPARE(f.find<QRadioButton>("Option1")->text(), text(expected.panel.captions.Option1));
    QCOMPARE(f.find<QRadioButton>("Option2")->text(), text(expected.panel.captions.Option2));
    QCOMPARE(f.find<QRadioButton>("Option1")->isChecked(), expected.panel.Option1Checked);
    QCOMPARE(f.find<QRadioButton>("Option2")->isChecked(), expected.panel.Option2Checked);
    QVERIFY(mapShows(sectorama::test::mapDrawing(f), expected.panel.picImage.columns));
    QVERIFY(sameDetails(f.window->detailRows(), expected.details));
    QVERIFY(f.find("Command1")->isEnabled());
}

}  // namespace

class CreatePanelAnalysisTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (const std::string missing = sectorama::test::missingVolumeTools(); !missing.empty()) {
            QSKIP(missing.c_str());
        }
    }

    void choosingADriveShowsItsAnalysis_data() {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("detailRows");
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
        f.click("Command16");
        // The other drive first, so that choosing this one is a change of the list.
        sectorama::test::chooseDrive(f, drive == "c:" ? "d:" : "c:");
        sectorama::test::chooseDrive(f, drive);

        const Analysis expected =
            sectorama::test::analysedByTheCore(*f.platform, drive.toStdString());
        verifyShows(f, expected);
        QCOMPARE(f.find<QLabel>("FSlbl")->text(), label);
        QCOMPARE(f.window->state().Text2, std::string("453"));
        QCOMPARE(int(expected.details.size()), detailRows);
        const auto& columns = expected.panel.picImage.columns;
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
        for (const QString& name : clicks) f.click(qPrintable(name));
        QVERIFY(f.find<QComboBox>("drvDrive")->currentText().startsWith("c:"));
        verifyShows(f, sectorama::test::analysedByTheCore(*f.platform, "c:"));
        QVERIFY(f.messages.shown.empty());
    }

    void refreshAnalysesTheCurrentDriveAgainAfterThePanelWasCleared() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        f.click("Command16");
        const Analysis expected = sectorama::test::analysedByTheCore(*f.platform, "c:");
        f.window->clearcreate();
        QVERIFY(mapDrawingIsEmpty(f));
        QVERIFY(f.find<QLabel>("FSlbl")->text().isEmpty());
        f.click("Command15");
        verifyShows(f, expected);
    }

    void aBitmapThatCannotBeReadLeavesTheMapAndTheRecord() {
        MainWindowFixture f([](sectorama::test::MachineBuilder& m) {
            sectorama::test::madeVolumesMachine(m);
            std::ofstream(m.dir() / "volumes/e.img", std::ios::binary)
                << std::string(1 << 20, '\0');
            m.addImageVolume('e', "volumes/e.img", {{"label", "BROKEN"}, {"fs", "NTFS"}});
        });
        f.click("Command16");
        f.click("Command15");
        const QImage before = sectorama::test::mapDrawing(f);
        const MainState record = f.window->state();
        sectorama::test::chooseDrive(f, "e:");
        QVERIFY(f.messages.texts() ==
                std::vector<std::string>{sectorama::kErrorReadingDriveInformation});
        QCOMPARE(sectorama::test::mapDrawing(f), before);
        for (std::size_t i = 0; i < 8;
             ++i) {  // the AnalysisRecord proper; the decoder still writes the counts
            QVERIFY2(f.window->state().*kRecord[i].second == record.*kRecord[i].second,
                     kRecord[i].first);
        }
        QVERIFY(f.find("Command1")->isEnabled());
    }

    void aDisketteClearsTheMapAndOffersTheCompleteImage() {
        MainWindowFixture f([](sectorama::test::MachineBuilder& m) {
            sectorama::test::madeVolumesMachine(m);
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
        QCOMPARE(f.window->state().txtImCompl, std::string("2880"));
        QCOMPARE(f.window->state().txtImCutt, std::string("2880"));
        QCOMPARE(f.find<QLabel>("FSlbl")->text(), QString("NTFS"));  // left as it was
        QVERIFY(f.find("Command1")->isEnabled());
    }

  private:
    static bool mapDrawingIsEmpty(const MainWindowFixture& f) {
        return sectorama::test::mapDrawing(f).isNull();
    }
};

QTEST_MAIN(CreatePanelAnalysisTest)
#include "create_panel_analysis_test.moc"
