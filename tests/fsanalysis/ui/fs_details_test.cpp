// SPDX-License-Identifier: GPL-3.0-or-later
// The "File System Details" window of the create panel: the rows of the last decoding, its
// shape, and its list going with it when it is closed.
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>

#include "fsanalysis/ui/create_panel_fixture.h"
#include "shell/ui/window_controls.h"

using sectorama::test::MainWindowFixture;
using sectorama::ui::WindowSlot;

namespace {

QWidget* detailsWindow(const MainWindowFixture& f) {
    return f.window->windows().window(WindowSlot::FSDetails);
}

QTreeWidget* lvInfo(const MainWindowFixture& f) {
    QWidget* details = detailsWindow(f);
    return details == nullptr ? nullptr : details->findChild<QTreeWidget*>("lvInfo");
}

// The list's rows as "caption=value".
QStringList shownRows(const MainWindowFixture& f) {
    QStringList rows;
    const QTreeWidget* list = lvInfo(f);
    for (int i = 0; list != nullptr && i < list->topLevelItemCount(); ++i) {
        rows << list->topLevelItem(i)->text(0) + "=" + list->topLevelItem(i)->text(1);
    }
    return rows;
}

QStringList rowsOf(const sectorama::DetailRows& details) {
    QStringList rows;
    for (const auto& row : details) rows << QString::fromStdString(row.caption + "=" + row.value);
    return rows;
}

void closeDetails(const MainWindowFixture& f) {
    QPointer<QWidget> details = detailsWindow(f);
    details->close();
    sectorama::test::deleteClosedWindows();
    QVERIFY(details.isNull());
}

}  // namespace

class FsDetailsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (const std::string missing = sectorama::test::missingVolumeTools(); !missing.empty()) {
            QSKIP(missing.c_str());
        }
    }

    void theDetailsButtonShowsTheRowsOfTheLastDecoding() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        f.click("Command16");
        sectorama::test::chooseDrive(f, "d:");
        f.click("Command1");
        QWidget* details = detailsWindow(f);
        QVERIFY(details != nullptr);
        QVERIFY(details->isVisible());
        QCOMPARE(details->objectName(), QString("FSDetails"));
        QCOMPARE(details->windowTitle(), QString("File System Details drive d: [DATA]"));
        QCOMPARE(details->windowType(), Qt::Dialog);
        QVERIFY(!(details->windowFlags() &
                  (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(details->minimumSize(), details->maximumSize());
        QVERIFY(!details->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY((details->frameGeometry().center() - f.window->frameGeometry().center())
                    .manhattanLength() <= 4);

        QTreeWidget* list = lvInfo(f);
        QCOMPARE(list->columnCount(), 2);
        QCOMPARE(list->headerItem()->text(0), QString("BPB field"));
        QCOMPARE(list->headerItem()->text(1), QString("Value"));
        QVERIFY(!list->isSortingEnabled());
        QCOMPARE(shownRows(f), rowsOf(f.window->detailRows()));
        QCOMPARE(shownRows(f).size(), 16);
        QCOMPARE(shownRows(f).first(), QString("OEM name=mkfs.fat"));
    }

    void anOpenWindowShowsTheNextDecoding() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        f.click("Command16");
        sectorama::test::chooseDrive(f, "d:");
        f.click("Command1");
        QWidget* details = detailsWindow(f);
        sectorama::test::chooseDrive(f, "c:");
        QCOMPARE(detailsWindow(f), details);
        QCOMPARE(shownRows(f), rowsOf(f.window->detailRows()));
        QCOMPARE(shownRows(f).size(), 12);
        QCOMPARE(details->windowTitle(),
                 QString("File System Details drive d: [DATA]"));  // set by the button only
    }

    void aClosedWindowTakesItsRowsWithIt() {
        MainWindowFixture f(sectorama::test::madeVolumesMachine);
        f.click("Command16");
        sectorama::test::chooseDrive(f, "c:");
        f.click("Command1");
        closeDetails(f);
        f.click("Command1");
        QVERIFY(detailsWindow(f)->isVisible());
        QCOMPARE(detailsWindow(f)->windowTitle(), QString("File System Details drive c: [SYSTEM]"));
        QVERIFY(shownRows(f).isEmpty());
        sectorama::test::chooseDrive(f, "d:");
        QCOMPARE(shownRows(f).size(), 16);

        // The main window's closing order takes it along.
        QPointer<QWidget> details = detailsWindow(f);
        f.window->close();
        QVERIFY(details.isNull() || !details->isVisible());
    }
};

QTEST_MAIN(FsDetailsTest)
#include "fs_details_test.moc"
