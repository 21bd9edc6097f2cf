// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostics panel on an NVMe drive and on drives behind USB bridges: the identity, the
// health log's fields in the attribute list's place, the verdict in NVMe's words and its badge;
// the drive behind a 12-byte bridge with its attributes; the bridge that passes nothing in one
// line; and an ATA drive after an NVMe one getting its own list back.
#include <QApplication>
#include <QTreeWidget>

#include "diagnostics/smart_texts.h"
#include "shell/ui/main_window_fixture.h"
#include "support/nvme_fixtures.h"
#include "support/smart_machine.h"

using sectorama::test::MachineBuilder;
using sectorama::test::MainWindowFixture;

namespace {

// Builds a window over an NVMe disk 0 and two ATA disks answering with the sample recording: disk
// 1 behind an "ata12" bridge and disk 2 behind a "none" bridge.
MainWindowFixture panel() {
    return MainWindowFixture([](MachineBuilder& m) {
        // Read-only media, the reliability degraded bit clear.
        sectorama::test::Page page = sectorama::test::healthyNvmePage();
        // Byte 0 of the page is shown as the Critical Warning field, "0x08". It gives the
        // read-only message and the red badge checked below.
        page[0] = 0x08;
        sectorama::test::addNvmeDisk(m, 0, page, 4096);
        for (const auto& [n, bridge] : {std::pair{1, "ata12"}, std::pair{2, "none"}}) {
            // Each bridged disk gets its own recording file, so the second write does not replace
            // the first.
            const std::string file = "rec" + std::to_string(n);
            sectorama::test::writeRecording(m.dir() / file, sectorama::test::sampleRecording());
            m.addDisk(n, 2048, {}, {{"smart", file}, {"usb_bridge", bridge}});
        }
    });
}

// Types the disk number into the combo box and presses Command31, which fills the page for that
// disk.
void query(const MainWindowFixture& f, const QString& disk) {
    f.find<QComboBox>("phsmart")->setEditText(disk);
    f.click("Command31");
}

// Reads every column of one top-level row. The index must be in range, since topLevelItem returns
// null otherwise.
QStringList row(QTreeWidget* list, int index) {
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c) texts << list->topLevelItem(index)->text(c);
    return texts;
}

}  // namespace

class DiagPanelNvmeTest : public QObject {
    Q_OBJECT

  private slots:
    void anNvmeDriveShowsItsHealthLogAndVerdict() {
        MainWindowFixture f = panel();
        f.click("cmdsmart");
        query(f, "0");
        QCOMPARE(f.shownText("Text10"), QString(sectorama::test::kNvmeModel));
        QCOMPARE(f.shownText("Text12"), QString(sectorama::test::kNvmeSerial));
        QCOMPARE(f.shownText("Text11"), QString(sectorama::test::kNvmeFirmware));
        // Text13 shows a cylinder count for an ATA drive; the NVMe drive leaves it empty.
        QCOMPARE(f.shownText("Text13"), QString());
        // The temperature comes from the health log.
        QCOMPARE(f.shownText("lblRAW"), QString::fromUtf8("38 °C"));
        QCOMPARE(f.shownText("lblmessage"),
                 QString("Critical Warning: the media are in read-only mode."));
        QVERIFY(!f.find("lblbad")->isHidden());
        QVERIFY(f.find("lblok")->isHidden() && f.find("lblwarn")->isHidden());

        auto* fields = f.find<QTreeWidget>("listnvme");
        QVERIFY(!fields->isHidden());
        QVERIFY(f.find("listsmart")->isHidden());
        // The 17 health log fields fill listnvme in the attribute list's place, one field per row
        // with its value.
        QCOMPARE(fields->topLevelItemCount(), 17);
        QCOMPARE(row(fields, 0), QStringList({"Critical Warning", "0x08"}));
        QCOMPARE(row(fields, 2), QStringList({"Available Spare", "100%"}));
        QCOMPARE(row(fields, 6), QStringList({"Data Units Written", "2000000"}));
        QCOMPARE(row(fields, 11), QStringList({"Power On Hours", "4321"}));
        QVERIFY(f.messages.texts().empty());
    }

    void bridgesPassTheirFormOrAreNamedInOneLine() {
        MainWindowFixture f = panel();
        f.click("cmdsmart");
        query(f, "0");
        // An ATA drive queried after the NVMe one hides listnvme again and refills listsmart with
        // every sample attribute.
        query(f, "1");
        QVERIFY(f.find("listnvme")->isHidden());
        QVERIFY(!f.find("listsmart")->isHidden());
        QCOMPARE(f.find<QTreeWidget>("listsmart")->topLevelItemCount(),
                 int(sectorama::test::sampleAttributes().size()));
        QCOMPARE(f.shownText("Text10"), QString("ST3500418AS") + QString(29, ' '));

        // The "none" bridge passes nothing. The page shows only the one line, no badge, an empty
        // list, and blank identity fields left over from disk 1.
        query(f, "2");
        QCOMPARE(f.shownText("lblmessage"),
                 QString::fromUtf8(sectorama::kBridgePassesNothing.data(),
                                   qsizetype(sectorama::kBridgePassesNothing.size())));
        for (const char* mark : {"lblok", "lblwarn", "lblbad"}) QVERIFY(f.find(mark)->isHidden());
        QCOMPARE(f.find<QTreeWidget>("listsmart")->topLevelItemCount(), 0);
        QCOMPARE(f.shownText("Text10"), QString());
    }
};

QTEST_MAIN(DiagPanelNvmeTest)
#include "diag_panel_nvme_test.moc"
