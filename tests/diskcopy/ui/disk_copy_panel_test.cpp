// SPDX-License-Identifier: GPL-3.0-or-later
// The disk copy panel's wiring: the ">" buttons show a disk's values and frame caption, the pair
// check decides "Next >>", and "Next >>" warns outside safe mode before Disk2Disk opens.
#include "diskcopy/ui/disk_copy_machine.h"

using sectorama::MsgAnswer;
using sectorama::MsgButtons;
using sectorama::MsgIcon;
using sectorama::test::DiskCopyFixture;
using sectorama::ui::WindowSlot;

// Registers MsgAnswer with Qt's meta-type system, so the nextWarnsOutsideSafeMode_data table can
// hold it in a column and QFETCH can read it back.
Q_DECLARE_METATYPE(MsgAnswer)

namespace {

// The pair check's text when the source does not fit the destination. In the fixture, disk 0 has
// 136 sectors and disk 2 only 68, so copying 0 onto 2 gives this text.
const char* const kTooLarge = "Source and destination disk parameters do not allow copying!";
// Shown when both lists name one disk. The "same disk" row clicks both ">" buttons and expects
// this text twice, once for each click.
const char* const kSameDisk = "Source and destination disk are the same disk!";

// Turns the expected texts into std::string, so they compare directly with f.messages.texts().
std::vector<std::string> strings(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

}  // namespace

// Each slot, and each data row, builds its own DiskCopyFixture, so no choice, message or window
// carries over from one case to the next.
class DiskCopyPanelTest : public QObject {
    Q_OBJECT

  private slots:
    // Only one side chosen: its values, no message, "Next >>" as it was.
    void anArrowButtonShowsItsDisksValues_data() {
        // "button" is the ">" control to click, "list" is the combo box the disk is picked from,
        // and "number" is the disk picked.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>(
            "fields");  // cylinders, heads, sectors per track, total, size text
        QTest::addColumn<QStringList>("values");
        // The group box whose caption names the fetched disk.
        QTest::addColumn<QString>("frame");
        // Disk 0 is 2/4/17, so its total is 2 × 4 × 17 = 136 sectors, and 136 × 512 bytes / 1024
        // gives "68.00 Kb".
        QTest::newRow("source") << "Command25"
                                << "Phsource"
                                << "0"
                                << QStringList{"txtscyl", "txtshead", "txtssect", "txtstot",
                                               "Label47"}
                                << QStringList{"2", "4", "17", "136", "68.00 Kb"} << "Frame15";
        // Disk 1 is 3/4/17: 3 × 4 × 17 = 204 sectors, and 204 × 512 / 1024 gives "102.00 Kb".
        QTest::newRow("destination")
            << "Command26"
            << "Phdestination"
            << "1" << QStringList{"txtdcyl", "txtdhead", "txtdsect", "txtdtot", "Label48"}
            << QStringList{"3", "4", "17", "204", "102.00 Kb"} << "Frame18";
    }
    void anArrowButtonShowsItsDisksValues() {
        QFETCH(QString, button);
        QFETCH(QString, list);
        QFETCH(QString, number);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, values);
        QFETCH(QString, frame);
        DiskCopyFixture f;
        f.choose(qPrintable(list), number);
        f.click(qPrintable(button));
        // fields and values are parallel lists, paired by index.
        for (qsizetype i = 0; i < fields.size(); ++i)
            QCOMPARE(f.shownText(qPrintable(fields[i])), values[i]);
        QCOMPARE(f.find<QGroupBox>(qPrintable(frame))->title(),
                 " disk geometry for \\\\.\\PhysicalDisk" + number + " ");
        QVERIFY(f.messages.shown.empty());
        // Only one list was chosen, so "Next >>" stays disabled, as it starts.
        QVERIFY(!f.nextEnabled());
    }

    // Both disks chosen first, then the ">" buttons clicked in the given order ("s", "d").
    void theChecksDecideNext_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("enabled");
        // 136 source sectors fit into the 204 of disk 1, so there is no message and "Next >>" is
        // enabled.
        QTest::newRow("fits") << "0"
                              << "1"
                              << "sd" << QStringList{} << true;
        QTest::newRow("too large") << "0"
                                   << "2"
                                   << "sd" << QStringList{kTooLarge} << false;
        // Fetching the destination first still ends in the size message once the source is
        // fetched, so click order does not change the outcome.
        QTest::newRow("too large, destination first") << "0"
                                                      << "2"
                                                      << "ds" << QStringList{kTooLarge} << false;
        QTest::newRow("same disk") << "1"
                                   << "1"
                                   << "sd" << QStringList{kSameDisk, kSameDisk} << false;
        // Both lists are chosen but only the source is fetched. That click shows no message and
        // leaves "Next >>" enabled, unlike the one-side rows above, where the destination list was
        // never chosen.
        QTest::newRow("destination never fetched") << "0"
                                                   << "1"
                                                   << "s" << QStringList{} << true;
    }
    void theChecksDecideNext() {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, clicks);
        QFETCH(QStringList, messages);
        QFETCH(bool, enabled);
        DiskCopyFixture f;
        f.choose("Phsource", source);
        f.choose("Phdestination", destination);
        // 's' clicks the source's ">" (Command25), and any other character clicks the
        // destination's (Command26).
        for (QChar side : clicks) f.click(side == 's' ? "Command25" : "Command26");
        QCOMPARE(f.messages.texts(), strings(messages));
        // Every message raised by the pair check must carry the error icon.
        for (const auto& shown : f.messages.shown) QCOMPARE(shown.icon, MsgIcon::Error);
        QCOMPARE(f.nextEnabled(), enabled);
    }

    // The pair check's box appears over the values it judged, not over the disk shown before.
    void theSizeMessageShowsOverTheNewDestinationsValues() {
        DiskCopyFixture f;
        QStringList seen;
        // onShow runs while the box is up, so it records the destination total, the size label,
        // the frame caption and the "Next >>" state as they stand at that moment.
        f.messages.onShow = [&](const sectorama::test::ShownMessage&) {
            seen << f.shownText("txtdtot") << f.shownText("Label48")
                 << f.find<QGroupBox>("Frame18")->title() << QString::number(f.nextEnabled());
        };
        f.choose("Phsource", "0");
        f.click("Command25");
        f.choose("Phdestination", "1");
        f.click("Command26");
        // 0 onto 1 fits, so no box was shown and nothing was recorded yet.
        QVERIFY(seen.isEmpty());
        f.choose("Phdestination", "2");
        f.click("Command26");
        QCOMPARE(f.messages.texts(), std::vector<std::string>{kTooLarge});
        // Disk 2's values are already in place when the box appears: 68 sectors, 68 × 512 / 1024 =
        // "34.00 Kb", and its caption. "0" means "Next >>" is already disabled.
        QCOMPARE(seen,
                 (QStringList{"68", "34.00 Kb", " disk geometry for \\\\.\\PhysicalDisk2 ", "0"}));
    }

    void nextWarnsOutsideSafeMode_data() {
        QTest::addColumn<bool>("safeMode");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<bool>("opened");
        // Outside safe mode, the queued answer to the warning decides. In safe mode no warning
        // appears, and the queued Cancel is never used.
        QTest::newRow("Cancel") << false << MsgAnswer::Cancel << false;
        QTest::newRow("OK") << false << MsgAnswer::Ok << true;
        QTest::newRow("safe mode") << true << MsgAnswer::Cancel << true;
    }
    void nextWarnsOutsideSafeMode() {
        QFETCH(bool, safeMode);
        QFETCH(MsgAnswer, answer);
        QFETCH(bool, opened);
        DiskCopyFixture f(safeMode);
        f.choose("Phsource", "0");
        f.choose("Phdestination", "1");
        f.click("Command25");
        f.click("Command26");
        // The answer is queued before the click, because the box it answers is raised inside that
        // click.
        f.messages.answers.push_back(answer);
        f.click("Command27");
        if (safeMode) {
            QVERIFY(f.messages.shown.empty());
        } else {
            // 0 onto 1 fits, so the only box shown is the safe-mode warning.
            QCOMPARE(f.messages.shown.size(), 1u);
            const auto& warning = f.messages.shown[0];
            QCOMPARE(warning.text,
                     std::string("It is advised to perform this operation in safe mode,\r\n"
                                 "continueing may lead to undesired results!\r\n\r\n"
                                 "Press OK to continue anyway."));
            QCOMPARE(warning.title, std::string("Warning!"));
            QCOMPARE(warning.icon, MsgIcon::Warning);
            QCOMPARE(warning.buttons, MsgButtons::OkCancel);
        }
        // The slot holds no window when Disk2Disk did not open, so a null here stands for "not
        // opened".
        QWidget* copy = f.window->windows().window(WindowSlot::Disk2Disk);
        QCOMPARE(copy != nullptr, opened);
        if (opened) {
            QVERIFY(copy->isVisible());
            QCOMPARE(copy->windowTitle(), QString("Copy Entire Drive"));
            // Opening Disk2Disk leaves the main window shown beside it.
            QVERIFY(f.window->isVisible());
        }
    }
};

QTEST_MAIN(DiskCopyPanelTest)
#include "disk_copy_panel_test.moc"
