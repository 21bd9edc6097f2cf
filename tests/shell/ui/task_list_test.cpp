// SPDX-License-Identifier: GPL-3.0-or-later
// The home panel's task list: its items and pictures per disk in their insertion order, what a
// click on each kind of item starts, a start-up query that hangs, and a disk that cannot be opened
// at start-up.
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "diagnostics/smart_texts.h"
#include "shell/ui/hang_probe.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/task_list.h"
#include "support/smart_doubles.h"
#include "support/smart_machine.h"

using sectorama::Panel;
using sectorama::test::addSmartDisk;
using sectorama::test::criticalRecording;
using sectorama::test::MachineBuilder;
using sectorama::test::MainWindowFixture;
using sectorama::test::Recording;
using sectorama::test::sampleRecording;

namespace {

// One list entry as the test compares it: its text and its picture number, where 0 stands for no
// picture.
struct Item {
    QString text;
    int picture;  // 0: none
    bool operator==(const Item&) const = default;
};

// Renders items as "text [picture]" joined by commas, for failure messages.
QString describe(const std::vector<Item>& items) {
    QStringList out;
    for (const Item& item : items) out << QString("%1 [%2]").arg(item.text).arg(item.picture);
    return out.join(", ");
}

std::vector<Item> itemsOf(const MainWindowFixture& f) {
    std::vector<Item> items;
    const auto* list = f.find<QListWidget>("dispatchlst");
    for (int i = 0; i < list->count(); ++i) {
        // An item without the picture role reads as picture 0.
        const QVariant picture = list->item(i)->data(sectorama::ui::kTaskPictureRole);
        items.push_back({list->item(i)->text(), picture.isValid() ? picture.toInt() : 0});
        // A set picture role must come with an icon, and a missing one with none; qFatal stops the
        // run when they disagree.
        if (picture.isValid() == list->item(i)->icon().isNull()) qFatal("picture without icon");
    }
    return items;
}

// The six fixed tasks, with pictures 1 to 6, come first in every expected list.
const std::vector<Item> kFixed{{"Create Image File", 1}, {"Restore Image File", 2},
                               {"Copy Disk to Disk", 3}, {"Mount Image File", 4},
                               {"Disk Diagnostics", 5},  {"Online Help File", 6}};

std::vector<Item> withFixed(const std::vector<Item>& diskItems) {
    std::vector<Item> all = kFixed;
    all.insert(all.end(), diskItems.begin(), diskItems.end());
    return all;
}

// Built with fromUtf8 so that the degree sign survives.
const QString kTemp38 = QString::fromUtf8("38 °C");

// The click lands at the centre of the item's visual rectangle in the viewport, so it takes the
// real mouse path.
void clickTask(const MainWindowFixture& f, const QString& text) {
    auto* list = f.find<QListWidget>("dispatchlst");
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    // qFatal rather than QVERIFY, because a QVERIFY here would return only from this void helper.
    if (found.isEmpty()) qFatal("no task item %s", qPrintable(text));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
}

// The machine's platform with the S.M.A.R.T. channels of the paths given held at their gates.
MainWindowFixture::PlatformWrap holdingSmart(
    std::map<std::string, std::shared_ptr<sectorama::test::Gate>> gates) {
    // gates is captured by copy, so the wrapper still holds them after holdingSmart returns.
    return [gates](std::unique_ptr<sectorama::Platform> inner) {
        // The reference is taken before the move; it stays valid because moving the unique_ptr
        // moves ownership, not the object, and the wrapper now keeps that object alive.
        sectorama::Platform& machine = *inner;
        auto wrapped =
            std::make_unique<sectorama::test::OwningForwardingPlatform>(std::move(inner));
        sectorama::test::holdSmartChannels(*wrapped, machine, gates);
        // Converted to the base pointer so that the lambda returns the type PlatformWrap expects.
        return std::unique_ptr<sectorama::Platform>(std::move(wrapped));
    };
}

// Two disks that each answer one query with the sample recording.
void twoSampleDisks(MachineBuilder& m) {
    addSmartDisk(m, 0, {sampleRecording()});
    addSmartDisk(m, 1, {sampleRecording()});
}

// The panel alone is not enough: the window title must also have switched to the diagnostics
// title.
bool diagnosticsShown(const MainWindowFixture& f) {
    return f.window->visiblePanel() == Panel::Diagnostics &&
           f.window->windowTitle() == "HD diagnostics & tests";
}

}  // namespace

class TaskListTest : public QObject {
    Q_OBJECT

  private slots:
    // The expected lists put disk n's temperature item at 6 + n and its status and quick test
    // items at 7 + n, so later disks push earlier ones down: with two disks, Status Drive 1 is at
    // 8 and Status Drive 0 at 10.
    void eachDiskAddsItsItemsAtSevenPlusItsNumber() {
        const std::string critical = sectorama::criticalAttributeText("REALLOC_SECTOR_COUNT");
        const struct {
            const char* name;
            std::function<void(MachineBuilder&)> machine;
            bool rebuilt;  // Home once after the start-up: the second query of every disk
            std::vector<Item> diskItems;
            std::vector<std::string> messages;
        } cases[] = {
            {"no disk 0", [](MachineBuilder&) {}, false, {}, {}},
            {"one disk, first query: every value is new",
             [](MachineBuilder& m) { addSmartDisk(m, 0, {sampleRecording()}); },
             false,
             {{"Temp Drive 0 " + kTemp38, 13}, {"Status Drive 0", 10}, {"Quick Test Drive 0", 9}},
             {}},
            {"one disk, second query: nothing moved",
             [](MachineBuilder& m) { addSmartDisk(m, 0, {sampleRecording()}); },
             true,
             {{"Temp Drive 0 " + kTemp38, 13}, {"Status Drive 0", 11}, {"Quick Test Drive 0", 9}},
             {}},
            {"one disk below threshold",
             [](MachineBuilder& m) { addSmartDisk(m, 0, {criticalRecording()}); },
             true,
             {{"Temp Drive 0 " + kTemp38, 13}, {"Status Drive 0", 12}, {"Quick Test Drive 0", 9}},
             {critical, critical}},
            {"two disks",
             [](MachineBuilder& m) {
                 addSmartDisk(m, 0, {sampleRecording()});
                 addSmartDisk(m, 1, {sampleRecording()});
             },
             false,
             {{"Temp Drive 0 " + kTemp38, 13},
              {"Temp Drive 1 " + kTemp38, 13},
              {"Status Drive 1", 10},
              {"Quick Test Drive 1", 9},
              {"Status Drive 0", 10},
              {"Quick Test Drive 0", 9}},
             {}},
            {"a disk without S.M.A.R.T. data after one with",
             [](MachineBuilder& m) {
                 // Disk 0 holds one recording per query, for the start-up and the rebuild; disk 1
                 // has none, so its temperature text is empty and its status has no picture.
                 addSmartDisk(m, 0, {sampleRecording(), sampleRecording()});
                 addSmartDisk(m, 1, {});
             },
             true,
             {{"Temp Drive 0 " + kTemp38, 13},
              {"Temp Drive 1 ", 13},
              {"Status Drive 1", 0},
              {"Quick Test Drive 1", 9},
              {"Status Drive 0", 11},
              {"Quick Test Drive 0", 9}},
             {}},
            {"a disk whose attribute table fails its checksum: no light at all",
             [](MachineBuilder& m) {
                 // A bad checksum leaves the temperature empty and the status without a picture,
                 // as for a disk with no data.
                 Recording refused = sampleRecording();
                 refused.data = sectorama::test::withBadChecksum(*refused.data);
                 addSmartDisk(m, 0, {refused});
             },
             false,
             {{"Temp Drive 0 ", 13}, {"Status Drive 0", 0}, {"Quick Test Drive 0", 9}},
             {}},
        };
        for (const auto& c : cases) {
            // Each case builds a fresh fixture, so no state carries over between cases.
            MainWindowFixture f(c.machine);
            // A Home click rebuilds the list, making every disk's second query.
            if (c.rebuilt) f.click("CmdHome");
            const std::vector<Item> items = itemsOf(f);
            QVERIFY2(items == withFixed(c.diskItems), qPrintable(describe(items)));
            QVERIFY2(f.messages.texts() == c.messages, c.name);
            // The build ends with the diagnostics panel reset.
            QVERIFY2(f.entries("phsmart").isEmpty(), c.name);
            // Reset means no disks listed, no disk chosen, no status mark, no temperature or model
            // text, and no attributes.
            QVERIFY2(f.find<QComboBox>("phsmart")->currentText().isEmpty(), c.name);
            for (const char* mark : {"lblok", "lblwarn", "lblbad"})
                QVERIFY2(f.find(mark)->isHidden(), c.name);
            QVERIFY2(f.shownText("lblRAW").isEmpty() && f.shownText("Text10").isEmpty(), c.name);
            QVERIFY2(f.find<QTreeWidget>("listsmart")->topLevelItemCount() == 0, c.name);
        }
    }

    void theBuildYieldsBeforeEachDisk() {
        // Built without the start-up, so that the test can run startUp itself while its watcher is
        // armed.
        MainWindowFixture f(
            [](MachineBuilder& m) {
                addSmartDisk(m, 0, {sampleRecording()});
                addSmartDisk(m, 1, {});
            },
            false);
        std::vector<int> countsSeen;
        const auto* list = f.find<QListWidget>("dispatchlst");
        // A zero-interval timer fires each time the event loop turns, so every sample is a moment
        // when the build yielded; the window owns it.
        auto* watcher = new QTimer(f.window.get());
        connect(watcher, &QTimer::timeout, this, [&] { countsSeen.push_back(list->count()); });
        watcher->start(0);
        f.window->startUp();
        watcher->stop();
        // Before disk 0, before disk 1, and before the probe that finds no disk 2; a query that
        // takes a while lets the events run too (with a disk's first item in the list).
        countsSeen.erase(std::unique(countsSeen.begin(), countsSeen.end()), countsSeen.end());
        // 7 and 10 are the counts inside a slow query, with that disk's first item already in (6 +
        // 1 and 9 + 1).
        std::erase_if(countsSeen, [](int count) { return count == 7 || count == 10; });
        QVERIFY2(countsSeen.size() >= 3, "the build did not yield once per disk");
        // 6 before disk 0, 9 once disk 0's three items are in, and 12 after disk 1's.
        QCOMPARE(std::vector<int>(countsSeen.begin(), countsSeen.begin() + 3),
                 (std::vector<int>{6, 9, 12}));
    }

    // Disk 0's query hangs at start-up: the window is shown, paints and takes a click meanwhile;
    // the user shows the diagnostics panel and picks disk 1 there, so disk 0's answer, arriving
    // after that choice, leaves the panel alone, and so does the rest of the build. The task list
    // gets every disk's items when their answers come.
    void aStartUpQueryThatHangsLeavesTheWindowAnsweringAndALateAnswerOffThePanel() {
        // Only disk 0's S.M.A.R.T. channel waits at a gate; disk 1 answers at once.
        auto held = std::make_shared<sectorama::test::Gate>();
        MainWindowFixture f(twoSampleDisks, false, holdingSmart({{R"(\\.\PhysicalDrive0)", held}}));
        bool shownWhileHeld = false;
        int itemsWhileHeld = 0;
        // The probe watches the task list's viewport while disk 0's query waits at the gate, runs
        // the user's actions meanwhile, then releases the gate.
        sectorama::test::HangProbe probe(
            f.find<QListWidget>("dispatchlst")->viewport(), [&held] { return held->waiting(); },
            [&] {
                shownWhileHeld = f.window->isVisible();
                itemsWhileHeld = f.find<QListWidget>("dispatchlst")->count();
                f.click("cmdsmart");
                // Disk 1 is picked while disk 0's answer is still held, so that answer arrives
                // after the choice.
                auto* disks = f.find<QComboBox>("phsmart");
                disks->setCurrentIndex(disks->findText("1"));
            },
            [&held] { held->release(); });
        f.window->startUp();
        // The failure text reads an expired gate as the query having blocked the window's thread,
        // where the probe could never release it.
        QVERIFY2(!held->expired(), "the query hung on the window's thread");
        QVERIFY(probe.servedMeanwhile());
        QVERIFY(shownWhileHeld);
        QCOMPARE(itemsWhileHeld, 7);  // the fixed items and disk 0's quick test
        QCOMPARE(f.window->visiblePanel(), Panel::Diagnostics);
        // The late answer left the choice on disk 1 and loaded nothing into the panel.
        QCOMPARE(f.find<QComboBox>("phsmart")->currentText(), QString("1"));
        QVERIFY2(f.shownText("Text10").isEmpty(), qPrintable(f.shownText("Text10")));
        QCOMPARE(f.find<QTreeWidget>("listsmart")->topLevelItemCount(), 0);
        for (const char* mark : {"lblok", "lblwarn", "lblbad"}) QVERIFY(f.find(mark)->isHidden());
        const std::vector<Item> items = itemsOf(f);
        // Disk 0's items still arrive, and the order is the same as in the unheld two-disk case.
        QVERIFY2(items == withFixed({{"Temp Drive 0 " + kTemp38, 13},
                                     {"Temp Drive 1 " + kTemp38, 13},
                                     {"Status Drive 1", 10},
                                     {"Quick Test Drive 1", 9},
                                     {"Status Drive 0", 10},
                                     {"Quick Test Drive 0", 9}}),
                 qPrintable(describe(items)));
        // The choice stands for the user's own query.
        f.click("Command31");
        // The model text and the attribute rows come only from this explicit query.
        QVERIFY(f.shownText("Text10").startsWith("ST3500418AS"));
        QCOMPARE(f.find<QTreeWidget>("listsmart")->topLevelItemCount(),
                 int(sectorama::test::sampleAttributes().size()));
    }

    // Closed while disk 0's query hangs: once it is answered the start-up ends, asking no other
    // disk and loading nothing more, and the window says it was closed (so that the program does
    // not go on without a window).
    void closingTheWindowWhileAStartUpQueryHangsEndsTheStartUp() {
        // Disk 1's gate is never released by anyone.
        const auto held0 = std::make_shared<sectorama::test::Gate>();
        const auto held1 = std::make_shared<sectorama::test::Gate>();
        MainWindowFixture f(
            twoSampleDisks, false,
            holdingSmart({{R"(\\.\PhysicalDrive0)", held0}, {R"(\\.\PhysicalDrive1)", held1}}));
        sectorama::test::HangProbe probe(
            f.find<QListWidget>("dispatchlst")->viewport(), [&held0] { return held0->waiting(); },
            [&f] { f.window->close(); }, [&held0] { held0->release(); });
        f.window->startUp();
        QVERIFY2(!held0->expired(), "the query hung on the window's thread");
        QVERIFY(probe.servedMeanwhile());
        QVERIFY(f.window->closed());
        QVERIFY(!f.window->isVisible());
        // A query of disk 1 would have waited at its unreleased gate until it expired.
        QVERIFY2(!held1->expired(), "disk 1 was asked after the close");
        QVERIFY(f.entries("Combo1").isEmpty());
        // Closing the window is reported as closed, not counted as ending the program.
        QCOMPARE(f.programEnds, 0);
    }

    void homeClickedWhileTheListIsBuiltStartsTheBuildOver() {
        MainWindowFixture f(
            [](MachineBuilder& m) {
                addSmartDisk(m, 0, {sampleRecording()});
                addSmartDisk(m, 1, {});
            },
            false);
        // Queued so that the Home click fires at the build's first yield, in the middle of the
        // start-up.
        QTimer::singleShot(0, f.window.get(), [&f] { f.click("CmdHome"); });
        f.window->startUp();
        const std::vector<Item> items = itemsOf(f);
        // The restarted build leaves each disk's items exactly once, with no duplicates from the
        // abandoned build.
        QVERIFY2(items == withFixed({{"Temp Drive 0 " + kTemp38, 13},
                                     {"Temp Drive 1 ", 13},
                                     {"Status Drive 1", 0},
                                     {"Quick Test Drive 1", 9},
                                     {"Status Drive 0", 10},
                                     {"Quick Test Drive 0", 9}}),
                 qPrintable(describe(items)));
        QVERIFY(f.entries("phsmart").isEmpty());
    }

    void diskTwelveItemsWorkOnDiskTwelve() {
        MainWindowFixture f([](MachineBuilder& m) {
            // Twelve disks without data, then disk 12 with the sample, so disk 12's items sit
            // behind twelve earlier temperature items.
            for (int n = 0; n < 12; ++n) addSmartDisk(m, n, {});
            addSmartDisk(m, 12, {sampleRecording()});
        });
        const std::vector<Item> items = itemsOf(f);
        QCOMPARE(items[6 + 12], (Item{"Temp Drive 12 " + kTemp38, 13}));
        QCOMPARE(items[6 + 13], (Item{"Status Drive 12", 10}));
        QCOMPARE(items[6 + 14], (Item{"Quick Test Drive 12", 9}));
        // Disk 0's quick test ends the list, because every later disk's status and quick test
        // items go in before it.
        QCOMPARE(items.back(), (Item{"Quick Test Drive 0", 9}));

        // A status item shows diagnostics with its disk chosen, the attribute tab (index 1) open
        // and the attributes loaded.
        clickTask(f, "Status Drive 12");
        QVERIFY(diagnosticsShown(f));
        QCOMPARE(f.find<QComboBox>("phsmart")->currentText(), QString("12"));
        QCOMPARE(f.find<QTabWidget>("SSTab1")->currentIndex(), 1);
        QCOMPARE(f.find<QTreeWidget>("listsmart")->topLevelItemCount(),
                 int(sectorama::test::sampleAttributes().size()));
        QVERIFY(f.shownText("Text10").startsWith("ST3500418AS"));

        f.click("CmdHome");
        // The quick test item likewise chooses disk 12.
        clickTask(f, "Quick Test Drive 12");
        QVERIFY(diagnosticsShown(f));
        QCOMPARE(f.find<QComboBox>("phsmart")->currentText(), QString("12"));
    }

    void eachDiskItemKindStartsItsTask() {
        MainWindowFixture f([](MachineBuilder& m) {
            // Disk 0 is a plain disk holding volume c; only disk 1 has S.M.A.R.T. data, so the
            // list's disk-1 items are its own.
            m.addDisk(0, 8192, {{0x07, 2048, 4096}});
            m.addPartitionVolume('c', 0, 1, {{"fs", "NTFS"}});
            addSmartDisk(m, 1, {sampleRecording()});
        });
        // A temperature item starts nothing.
        const std::vector<Item> before = itemsOf(f);
        clickTask(f, "Temp Drive 1 " + kTemp38);
        // A temperature click keeps the home panel, the list, the message record and the event
        // record unchanged.
        QCOMPARE(f.window->visiblePanel(), Panel::Home);
        QVERIFY(itemsOf(f) == before);
        QVERIFY(f.messages.shown.empty());
        QVERIFY(f.events().empty());

        // The status item: that disk's query on the attribute page, the disks listed.
        clickTask(f, "Status Drive 1");
        QVERIFY(diagnosticsShown(f));
        QCOMPARE(f.find<QComboBox>("phsmart")->currentText(), QString("1"));
        QCOMPARE(f.entries("phsmart"), QStringList({"0", "1"}));
        QCOMPARE(f.find<QTabWidget>("SSTab1")->currentIndex(), 1);
        QVERIFY(!f.find("lblok")->isHidden());  // the build's query was the first
        QCOMPARE(f.shownText("lblRAW"), kTemp38);

        // The quick test item: its disk with the quick test chosen, the other panels reset, no
        // disk list, and the drive test window open over the attribute page.
        f.click("CmdHome");
        // Dirty state is planted first, so that the quick test item can be seen resetting it: the
        // label emptied and Option3 taking over from Option4.
        f.find<QLabel>("Label23")->setText("dirty");
        f.find<QRadioButton>("Option4")->setChecked(true);
        f.find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        clickTask(f, "Quick Test Drive 1");
        QVERIFY(diagnosticsShown(f));
        QCOMPARE(f.find<QComboBox>("phsmart")->currentText(), QString("1"));
        // The quick test path lists no disks, unlike the status path.
        QVERIFY(f.entries("phsmart").isEmpty());
        QVERIFY(f.find<QRadioButton>("Option3")->isChecked());
        QCOMPARE(f.find<QTabWidget>("SSTab1")->currentIndex(), 1);
        QWidget* test = f.window->windows().window(sectorama::ui::WindowSlot::FrmTest);
        QVERIFY(test != nullptr && test->isVisible());
        // The test window is closed before the panel reset is checked.
        test->close();
        QVERIFY(f.shownText("Label23").isEmpty());
        QVERIFY(f.messages.shown.empty());
    }

    void aDiskDeniedAtStartUpEndsTheProgramAfterItsMessage() {
        MainWindowFixture f([](MachineBuilder& m) {
            addSmartDisk(m, 0, {sampleRecording()});
            // Disk 1 refuses to open, which at start-up ends the program.
            m.addDisk(1, 2048, {}, {{"open", "denied"}});
        });
        // One error box carrying the platform's reason after "\r\n", then exactly one end of the
        // program.
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{
                     "Error getting physical drive information:\r\nPermission denied"});
        QCOMPARE(f.messages.shown[0].icon, sectorama::MsgIcon::Error);
        QCOMPARE(f.programEnds, 1);
        QVERIFY(f.window->programEnded());
        QVERIFY(!f.window->isVisible());
        // Ended at once: the start-up went no further.
        QVERIFY(f.entries("Combo1").isEmpty());
        // The list's tooltip is the one expected, with its trailing "... ".
        QCOMPARE(f.find("dispatchlst")->toolTip(), QString("Click on icon to perform task ... "));
    }
};

// QTEST_MAIN provides the application that the fixture's windows need.
QTEST_MAIN(TaskListTest)
#include "task_list_test.moc"
