// SPDX-License-Identifier: GPL-3.0-or-later
// The S.M.A.R.T. history of a drive whose reallocated count rises over three real queries of the
// virtual machine: the History... button of the S.M.A.R.T. page, the window's plot (its series
// and what it painted), its table, and the line the task list's status item says.
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <cstdlib>
#include <fstream>

#include "diagnostics/smart_history.h"
#include "diagnostics/ui/history_plot.h"
#include "diagnostics/ui/smart_history_window.h"
#include "shell/ui/main_window_fixture.h"
#include "support/smart_machine.h"

using sectorama::test::addSmartDisk;
using sectorama::test::MachineBuilder;
using sectorama::test::MainWindowFixture;
using sectorama::test::Recording;

namespace {

Recording reallocated(uint64_t raw) {
    std::vector<sectorama::AttributeEntry> attributes = sectorama::test::sampleAttributes();
    attributes[3].raw = raw;  // attribute 5
    attributes[3].value = raw > 300 ? 99 : 100;
    Recording r = sectorama::test::sampleRecording();
    r.data = sectorama::test::attributeSector(attributes);
    return r;
}

sectorama::DriveIdentity sampleDrive() {
    return sectorama::decodeIdentity(
        sectorama::test::identifySector(sectorama::test::sampleIdentity()));
}

MainWindowFixture machineWith(const std::vector<Recording>& recordings,
                              const std::string& loggedBefore = {}) {
    return MainWindowFixture([recordings, loggedBefore](MachineBuilder& m) {
        addSmartDisk(m, 0, recordings);
        addSmartDisk(m, 1, {});
        if (loggedBefore.empty()) return;
        std::filesystem::create_directories(m.dir() / "smart");
        std::ofstream(m.dir() / "smart" / sectorama::attributeLogFileName(sampleDrive()))
            << loggedBefore;
    });
}

void query(const MainWindowFixture& f, const QString& disk) {
    f.find<QComboBox>("phsmart")->setEditText(disk);
    f.click("Command31");
}

QString statusItemOf(const MainWindowFixture& f, int disk) {
    const auto* list = f.find<QListWidget>("dispatchlst");
    const QString prefix = "Status Drive " + QString::number(disk);
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        if (text == prefix || text.startsWith(prefix + "\n")) return text;
    }
    return {};
}

sectorama::SmartHistory historyOf(const MainWindowFixture& f) {
    sectorama::Platform& platform = *f.platform;
    return *sectorama::readSmartHistory(platform, platform.smartLogFolder(), sampleDrive());
}

}  // namespace

class SmartHistoryWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void aRisingReallocatedCountIsPlottedTabledAndSaid() {
        // The start-up's query, then two of the panel's.
        MainWindowFixture f = machineWith({reallocated(300), reallocated(300), reallocated(316)});
        QCOMPARE(statusItemOf(f, 0), QString("Status Drive 0"));
        f.click("cmdsmart");
        QVERIFY(!f.find("cmdHistory")->isEnabled());  // the start-up leaves the panel empty
        query(f, "0");
        QCOMPARE(statusItemOf(f, 0), QString("Status Drive 0"));
        query(f, "0");
        const sectorama::SmartHistory history = historyOf(f);
        QCOMPARE(history.queries.size(), std::size_t(3));
        const QString rise = "Reallocated sectors rose from 300 to 316 since " +
                             QString::fromStdString(sectorama::logDateText(history.queries[1]));
        QCOMPARE(statusItemOf(f, 0), "Status Drive 0\n" + rise);

        f.find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        QVERIFY(f.find("cmdHistory")->isVisible() && f.find("cmdHistory")->isEnabled());
        QCOMPARE(f.find<QPushButton>("cmdHistory")->text(), QString("History..."));
        f.click("cmdHistory");
        auto* window = f.find<sectorama::ui::SmartHistoryWindow>("frmSmartHistory");
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(f.shownText("lblRises"), rise);

        // The plot: the counts that foretell failure in the legend's order, then the temperature.
        auto* plot = f.find<sectorama::ui::HistoryPlot>("plotHistory");
        QStringList keys;
        for (const sectorama::HistorySeries& s : plot->series())
            keys << QString::fromStdString(s.key);
        QCOMPARE(keys, QStringList({"5", "197", "198", "187", "188", "199", "194"}));
        std::vector<uint64_t> raws;
        for (const sectorama::HistoryPoint& p : plot->series()[0].points) raws.push_back(p.raw);
        QCOMPARE(raws, (std::vector<uint64_t>{300, 300, 316}));
        QCOMPARE(plot->series()[6].points[0].raw, uint64_t(38));

        const QImage picture = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor line = sectorama::ui::HistoryPlot::colourOf(0);
        const QColor ring = sectorama::ui::HistoryPlot::riseColour();
        for (std::size_t k = 0; k < 3; ++k) {
            const QPoint at = plot->pointAt(0, k);
            QVERIFY(plot->plotArea().contains(at));
            QCOMPARE(picture.pixelColor(at), line);
            QCOMPARE(picture.pixelColor(at + QPoint(5, 0)) == ring, k == 2);
        }
        QVERIFY(plot->pointAt(0, 2).y() < plot->pointAt(0, 1).y());  // higher up the plot
        // The line itself, along the longer of its two pieces (queries of one second share a
        // place), away from the points.
        QPoint from = plot->pointAt(0, 0), to = plot->pointAt(0, 1);
        if (std::abs(to.x() - from.x()) < std::abs(plot->pointAt(0, 2).x() - to.x())) {
            from = to;
            to = plot->pointAt(0, 2);
        }
        QVERIFY(to.x() - from.x() > 100);
        int onLine = 0;
        for (int i = 2; i <= 8; ++i) {
            const QPoint at = from + (to - from) * i / 10;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = picture.pixelColor(at + QPoint(0, dy));
                near = near || std::abs(c.red() - line.red()) + std::abs(c.green() - line.green()) +
                                       std::abs(c.blue() - line.blue()) <
                                   90;
            }
            onLine += near;
        }
        QCOMPARE(onLine, 7);

        // The table: a row per attribute, headed by it, and a column per query.
        auto* table = f.find<QTableWidget>("tblHistory");
        QCOMPARE(table->rowCount(), int(sectorama::test::sampleAttributes().size()));
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->verticalHeaderItem(3)->text(), QString("5  REALLOC_SECTOR_COUNT"));
        QCOMPARE(
            table->horizontalHeaderItem(0)->text(),
            QString::fromStdString(sectorama::logTimeText(history.queries[0])).replace(' ', '\n'));
        const auto row = [table](int r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
            return cells;
        };
        QCOMPARE(row(3), QStringList({"100 / 300", "100 / 300", "99 / 316"}));
        QCOMPARE(row(0), QStringList({"117 / 158512904", "117 / 158512904", "117 / 158512904"}));
        QCOMPARE(table->item(3, 2)->background().color(),
                 sectorama::ui::HistoryPlot::riseColour().lighter(150));

        // A query that changes nothing: the status item says no more than its disk.
        query(f, "0");
        QCOMPARE(statusItemOf(f, 0), QString("Status Drive 0"));
        // A disk without S.M.A.R.T. data has no history to open.
        query(f, "1");
        QVERIFY(!f.find("cmdHistory")->isEnabled());
        window->close();
    }

    // The line comes from the log the program kept before it started: the start-up's query is
    // compared with the last one logged.
    void atStartUpTheStatusItemComparesWithTheLoggedQuery() {
        MainWindowFixture f = machineWith({reallocated(316)},
                                          "2026-11-30 08:15:00;\t5;100;300;\t197;100;2;\n"
                                          "garbage\n2026-11-31 08:15:00;\t5;100;0;\n");
        QCOMPARE(
            statusItemOf(f, 0),
            QString("Status Drive 0\nReallocated sectors rose from 300 to 316 since 2026-11-30"));
        // The item still starts the drive's status page.
        auto* list = f.find<QListWidget>("dispatchlst");
        QListWidgetItem* item = list->findItems("Status Drive 0\n", Qt::MatchStartsWith).first();
        QCOMPARE(item->toolTip(),
                 QString("Reallocated sectors rose from 300 to 316 since 2026-11-30"));
        emit list->itemClicked(item);
        QCOMPARE(f.find<QTabWidget>("SSTab1")->currentIndex(), 1);
        QCOMPARE(f.find<QComboBox>("phsmart")->currentText(), QString("0"));
    }

    void aDriveWithoutALogSaysSo() {
        MainWindowFixture f = machineWith({reallocated(0)});
        sectorama::ui::SmartHistoryWindow window(f.window.get());
        window.showHistory(sampleDrive(), std::nullopt);
        QVERIFY(window.lblRises->text().startsWith("No attribute history of this drive yet"));
        QCOMPARE(window.tblHistory->rowCount(), 0);
        QVERIFY(window.plotHistory->series().empty());
        QVERIFY(window.windowTitle().endsWith("ST3500418AS 5VM1ABCD"));
    }
};

QTEST_MAIN(SmartHistoryWindowTest)
#include "smart_history_window_test.moc"
