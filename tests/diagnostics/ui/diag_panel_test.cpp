// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostics panel filled by its ">" button from recorded drives: the identity, size and
// temperature, the badge and its message, the attribute rows with their pictures, the columns
// and the long names in them, what a refused table shows, and what a disk without S.M.A.R.T.
// data or no disk choice leaves.
#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "device/size_text.h"
#include "diagnostics/smart_texts.h"
#include "shell/ui/drawn_icons.h"
#include "shell/ui/main_window_fixture.h"
#include "support/smart_machine.h"

using sectorama::test::addSmartDisk;
using sectorama::test::MachineBuilder;
using sectorama::test::MainWindowFixture;
using sectorama::test::Recording;
using sectorama::test::sampleRecording;

namespace {

// The sample drive, its serial number holding a zero byte and its first attribute at `value`.
Recording recordingWith(uint8_t firstValue) {
    sectorama::test::IdentifyFields identity = sectorama::test::sampleIdentity();
    // Thirteen characters including a zero byte. The panel shows them padded with blanks to 20,
    // the zero kept where it is.
    identity.serial = std::string("    5VM1\0ABCD", 13);
    std::vector<sectorama::AttributeEntry> attributes = sectorama::test::sampleAttributes();
    // Only the first attribute's value changes. 117 leaves it as in the sample, 116 moves it, and
    // 6 puts it at its threshold.
    attributes[0].value = firstValue;
    Recording r = sampleRecording();
    r.identify = sectorama::test::identifySector(identity);
    r.data = sectorama::test::attributeSector(attributes);
    return r;
}

// Disk 1 gets twice this many sectors, so a size left over from disk 0 would show.
constexpr uint64_t kDiskSectors = 4096;

// Disk 0 answers the start-up's query with the first recording and the panel's with the next.
MainWindowFixture panelOn(const std::vector<Recording>& recordings) {
    // The recordings are captured by value, so the builder does not depend on the caller's vector
    // outliving this call.
    return MainWindowFixture([recordings](MachineBuilder& m) {
        addSmartDisk(m, 0, recordings, kDiskSectors);
        addSmartDisk(m, 1, {}, 2 * kDiskSectors);
    });
}

void query(const MainWindowFixture& f, const QString& disk) {
    f.find<QComboBox>("phsmart")->setEditText(disk);
    f.click("Command31");
}

// The length is passed explicitly, so zero bytes inside the text are kept rather than ending it.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QColor colourOf(sectorama::Rgb rgb) {
    return {rgb.red, rgb.green, rgb.blue};
}

// Icons are compared as 16-pixel ARGB32 images, so two icons match only if their pixels do.
QImage pictureOf(const QIcon& icon) {
    return icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class DiagPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void theDriveInfoPageShowsTheQueriedDrive() {
        using sectorama::Notification;
        const std::string critical = sectorama::criticalAttributeText("READ_ERROR_RATE");
        const struct {
            const char* name;
            std::vector<Recording> recordings;
            Notification notification;
            std::vector<std::string> messages;  // at start-up and at the click
        } cases[] = {
            {"nothing moved", {recordingWith(117)}, Notification::Ok, {}},
            {"a value moved", {recordingWith(117), recordingWith(116)}, Notification::Warning, {}},
            {"a value at its threshold",
             {recordingWith(6)},
             Notification::Critical,
             {critical, critical}},
        };
        for (const auto& c : cases) {
            // Each case builds a new window and machine, so no history carries over between cases.
            MainWindowFixture f = panelOn(c.recordings);
            f.click("cmdsmart");
            query(f, "0");
            QCOMPARE(f.shownText("Text10"), QString("ST3500418AS") + QString(29, ' '));
            // fromLatin1 with an explicit length keeps the zero byte and the 20-character width.
            QCOMPARE(f.shownText("Text12"), QString::fromLatin1("    5VM1\0ABCD       ", 20));
            QCOMPARE(f.shownText("Text11"), QString("CC38    "));
            QCOMPARE(
                f.shownText("Text13") + "/" + f.shownText("Text14") + "/" + f.shownText("Text15"),
                QString("16383/16/63"));
            QCOMPARE(f.shownText("txtsmarttot"), QString::number(kDiskSectors));
            QCOMPARE(f.shownText("Lblsmartsize"),
                     fromUtf8(sectorama::sizeText(int64_t(kDiskSectors) * 512)));
            QCOMPARE(f.shownText("lblRAW"), QString::fromUtf8("38 °C"));
            // The reallocated count's text is set but its label stays hidden, and so does the
            // pending one.
            QCOMPARE(f.shownText("lblRAWreals"), QString("0"));
            QVERIFY(f.find("lblRAWreals")->isHidden() && f.find("lblRAWpends")->isHidden());

            const sectorama::Badge badge = sectorama::badgeOf(c.notification);
            for (const char* mark : {"lblok", "lblwarn", "lblbad"})
                QVERIFY2(f.find(mark)->isHidden() != (badge.objectName == mark), c.name);
            const auto* shown = f.find<QLabel>(std::string(badge.objectName).c_str());
            QCOMPARE(shown->text(), fromUtf8(std::string(badge.caption)));
            // The badge's ground colour sits in the Window role. The text colour is the same for
            // every badge.
            QCOMPARE(shown->palette().color(QPalette::Window), colourOf(badge.ground));
            QCOMPARE(shown->palette().color(QPalette::WindowText),
                     colourOf(sectorama::kBadgeTextColour));
            QVERIFY(shown->font().bold());
            QCOMPARE(f.shownText("lblmessage"),
                     fromUtf8(std::string(sectorama::notificationMessage(c.notification))));
            QVERIFY2(f.messages.texts() == c.messages, c.name);
        }
    }

    void theAttributePageListsEveryAttributeWithItsPicture() {
        // The second recording moves the first attribute from 117 to 116, so row 0 is Changed and
        // the others are Ok.
        MainWindowFixture f = panelOn({recordingWith(117), recordingWith(116)});
        f.click("cmdsmart");
        query(f, "0");
        auto* list = f.find<QTreeWidget>("listsmart");
        QCOMPARE(list->topLevelItemCount(), int(sectorama::test::sampleAttributes().size()));
        const auto columns = [list](int row) {
            QStringList texts;
            for (int c = 0; c < list->columnCount(); ++c) texts << list->topLevelItem(row)->text(c);
            return texts;
        };
        QCOMPARE(columns(0),
                 QStringList({"", "1", "READ_ERROR_RATE", "116", "99", "6", "Changed!", "yes"}));
        QCOMPARE(columns(1), QStringList({"", "3", "SPIN_UP_TIME", "96", "95", "0", "OK", "yes"}));
        QCOMPARE(columns(19),
                 QStringList({"", "240", "Unknown Attribute", "100", "253", "0", "OK", ""}));
        using sectorama::ui::Picture;
        QCOMPARE(pictureOf(list->topLevelItem(0)->icon(0)),
                 pictureOf(sectorama::ui::drawnIcon(Picture::RowChanged)));
        QCOMPARE(pictureOf(list->topLevelItem(1)->icon(0)),
                 pictureOf(sectorama::ui::drawnIcon(Picture::RowOk)));
        // If the Ok and Critical pictures were equal, the icon checks above could not tell rows
        // apart.
        QVERIFY(pictureOf(sectorama::ui::drawnIcon(Picture::RowOk)) !=
                pictureOf(sectorama::ui::drawnIcon(Picture::RowCritical)));
        QVERIFY(list->headerItem()->text(0).isEmpty());
    }

    void everyColumnShowsItsWholeTitle_data() {
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("sideBySide");  // every column in view without scrolling sideways
        QTest::newRow("the program's font") << 8.25 << true;
        // At 8.25 points every column fits side by side. At 12 points sideways scrolling is
        // allowed, but each title must still fit whole.
        QTest::newRow("a large font") << 12.0 << false;
    }
    void everyColumnShowsItsWholeTitle() {
        QFETCH(double, points);
        QFETCH(bool, sideBySide);
        const QFont before = QApplication::font();
        QFont font("Liberation Sans");
        font.setPointSizeF(points);
        QApplication::setFont(font);
        // The scope guard restores the application font even when a failed check returns from the
        // slot early.
        const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
        MainWindowFixture f = panelOn({sampleRecording()});
        f.click("cmdsmart");
        query(f, "0");
        // Shows the attribute page and processes events so the header is laid out before it is
        // measured.
        f.find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        QCoreApplication::processEvents();
        auto* list = f.find<QTreeWidget>("listsmart");
        const QHeaderView* header = list->header();
        const QFontMetrics metrics(header->font());
        // The header margin is counted on both sides of the title.
        const int margins =
            2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Column 0 is skipped, since its title is empty.
        for (int c = 1; c < list->columnCount(); ++c) {
            const QString title = list->headerItem()->text(c);
            QVERIFY2(header->sectionSize(c) >= metrics.horizontalAdvance(title) + margins,
                     qPrintable(title));
        }
        // A scroll bar maximum of 0 means the list never scrolls sideways.
        if (sideBySide) QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    }

    // The longest names (CURRENT_PENDING_SECTOR_COUNT) do not fit beside the values: whatever
    // is cut, both ends of a name stay in view, and its tooltip holds the whole name.
    void aLongAttributeNameKeepsBothEndsAndItsTooltip() {
        MainWindowFixture f = panelOn({sampleRecording()});
        f.click("cmdsmart");
        query(f, "0");
        f.find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        QCoreApplication::processEvents();
        auto* list = f.find<QTreeWidget>("listsmart");
        const QFontMetrics metrics(list->font());
        // The cell's text room: its width less the margins the style leaves on either side.
        const int room = list->header()->sectionSize(2) -
                         2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) - 2;
        bool anyCut = false;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            const QString name = item->text(2);
            QCOMPARE(item->toolTip(2), name);
            // The name is elided the way the list would elide it. Keeping its first and last four
            // characters means the cut falls in the middle.
            const QString shown = metrics.elidedText(name, list->textElideMode(), room);
            anyCut = anyCut || shown != name;
            QVERIFY2(shown.startsWith(name.left(4)) && shown.endsWith(name.right(4)),
                     qPrintable(name + " shown as " + shown));
        }
        // Without one cut name the loop would prove nothing about elision.
        QVERIFY2(anyCut, "the sample should hold a name too long for its column");
    }

    // A drive that answered green before sends a table that fails its checksum: no badge at
    // all, one line that says why, and nothing left of the earlier temperature.
    void aTableThatFailsItsChecksumShowsNoBadge_data() {
        QTest::addColumn<bool>("attributesRefused");
        QTest::addColumn<int>("rows");
        // A refused attribute table leaves the list empty. A refused threshold table still lists
        // every attribute.
        QTest::newRow("attribute table") << true << 0;
        QTest::newRow("threshold table")
            << false << int(sectorama::test::sampleAttributes().size());
    }
    void aTableThatFailsItsChecksumShowsNoBadge() {
        QFETCH(bool, attributesRefused);
        QFETCH(int, rows);
        Recording refused = sampleRecording();
        if (attributesRefused) {
            refused.data = sectorama::test::withBadChecksum(*refused.data);
        } else {
            refused.thresholds = sectorama::test::withBadChecksum(*refused.thresholds);
        }
        // The start-up, the first click and the second click get these three recordings in turn,
        // so only the second click meets the refused table.
        MainWindowFixture f = panelOn({sampleRecording(), sampleRecording(), refused});
        f.click("cmdsmart");
        query(f, "0");
        // The first click shows the green badge, so hiding it afterwards is a real change.
        QVERIFY(!f.find("lblok")->isHidden());
        query(f, "0");
        for (const char* mark : {"lblok", "lblwarn", "lblbad"})
            QVERIFY2(f.find(mark)->isHidden(), mark);
        QCOMPARE(f.shownText("lblmessage"),
                 QString("The drive's S.M.A.R.T. data could not be validated (checksum)"));
        QCOMPARE(f.find<QTreeWidget>("listsmart")->topLevelItemCount(), rows);
        // The temperature is cleared only when the attribute table, which holds it, is refused.
        QCOMPARE(f.shownText("lblRAW"), attributesRefused ? QString() : QString::fromUtf8("38 °C"));
        QVERIFY(f.messages.texts().empty());
    }

    // Disk 1 takes no S.M.A.R.T. commands: nothing of disk 0 may stay on the page as if it were
    // disk 1's, and the page says why it is empty.
    void aDiskWithoutDataClearsWhatTheDiskBeforeShowed() {
        MainWindowFixture f = panelOn({sampleRecording()});
        f.click("cmdsmart");
        query(f, "0");
        QVERIFY(!f.find("lblok")->isHidden());
        // Disk 1 has an empty recording list, so every field disk 0 filled must come back empty.
        query(f, "1");
        QCOMPARE(f.find<QTreeWidget>("listsmart")->topLevelItemCount(), 0);
        for (const char* field : {"Text10", "Text11", "Text12", "Text13", "Text14", "Text15",
                                  "lblRAW", "lblRAWreals", "lblRAWpends"})
            QVERIFY2(f.shownText(field).isEmpty(), field);
        for (const char* mark : {"lblok", "lblwarn", "lblbad"})
            QVERIFY2(f.find(mark)->isHidden(), mark);
        QCOMPARE(f.shownText("lblmessage"), QString("no S.M.A.R.T. data"));
        QVERIFY(!f.find("lblmessage")->isHidden());
        // The total and the size still show: disk 1's own capacity, twice disk 0's.
        QCOMPARE(f.shownText("txtsmarttot"), QString::number(2 * kDiskSectors));
        QCOMPARE(f.shownText("Lblsmartsize"),
                 fromUtf8(sectorama::sizeText(int64_t(2 * kDiskSectors) * 512)));

        // With no disk chosen the button warns and queries nothing. The earlier total stays as it
        // was.
        f.find<QComboBox>("phsmart")->setEditText("");
        f.click("Command31");
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{"Please select a physical disk first!"});
        QCOMPARE(f.messages.shown[0].icon, sectorama::MsgIcon::Warning);
        QCOMPARE(f.shownText("txtsmarttot"), QString::number(2 * kDiskSectors));
    }
};

QTEST_MAIN(DiagPanelTest)
#include "diag_panel_test.moc"
