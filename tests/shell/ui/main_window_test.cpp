// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a virtual machine: start-up, panel switching, resets and disk lists,
// the task list, help, and the end of the program on a disk that cannot be opened.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cerrno>

#include "platform/common/shell_quote.h"
#include "shell/ui/main_window_fixture.h"

using sectorama::Panel;
using sectorama::test::MainWindowFixture;

namespace {

// Title of the home panel and of the window's title label; compared through QString::fromUtf8
// because the literal holds a non-ASCII sign.
const char* const kMainTitle = "Quillfen Sectorama™";

// One row per panel: the frame that must be the only one visible, the window title expected while
// it shows, and the toolbar button that shows it.
struct PanelFacts {
    Panel panel;
    const char* frame;
    const char* title;
    const char* showButton;  // on the toolbar
};

// Covers all six panels, so showsOnly checks every frame, and theToolbarShowsEachPanel clicks the
// buttons in this order.
const PanelFacts kPanels[] = {
    {Panel::Home, "frameSelect", kMainTitle, "CmdHome"},
    {Panel::Diagnostics, "FrameDiag", "HD diagnostics & tests", "cmdsmart"},
    {Panel::Create, "FrameCreate", "Create RAW Disk Image", "Command16"},
    {Panel::Restore, "FrameRestore", "Restore RAW Disk Image", "Command17"},
    {Panel::DiskCopy, "FrameDisk2Disk", "Copy entire Disk", "Command18"},
    {Panel::Mount, "FrameMap", "Mount / unmount image files", "Command21"},
};

// Linear search over the table; qFatal aborts the whole test run for a Panel missing from it, so
// control never falls off the end.
const PanelFacts& facts(Panel panel) {
    for (const PanelFacts& f : kPanels) {
        if (f.panel == panel) return f;
    }
    qFatal("no such panel");
}

// Exactly the panel's frame is shown and the window carries its title.
bool showsOnly(const MainWindowFixture& f, Panel panel) {
    for (const PanelFacts& other : kPanels) {
        // isVisible also needs every parent shown, so this holds only while the main window itself
        // is visible.
        if (f.find(other.frame)->isVisible() != (other.panel == panel)) return false;
    }
    // The frames alone are not enough: the window's own visiblePanel() and its title must agree
    // with them.
    return f.window->visiblePanel() == panel &&
           f.window->windowTitle() == QString::fromUtf8(facts(panel).title);
}

QStringList listTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// MatchExactly compares the whole text, so items such as "Temp Drive 0 " must be given with their
// trailing space; returns null when nothing matches.
QListWidgetItem* taskItem(const MainWindowFixture& f, const QString& text) {
    const QList<QListWidgetItem*> found =
        f.find<QListWidget>("dispatchlst")->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void clickTask(const MainWindowFixture& f, const QString& text) {
    auto* list = f.find<QListWidget>("dispatchlst");
    QListWidgetItem* item = taskItem(f, text);
    // Fails with the missing text as the message when the list holds no such item.
    QVERIFY2(item != nullptr, qPrintable(text));
    // Clicks the viewport at the centre of the item's visible rectangle, as a user would, so the
    // list's own click handling starts the task.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// The disk numbers of twoDiskMachine, in the order the disk lists must show them.
const QStringList kBothDisks{"0", "1"};

// The task list of the two-disk machine, whose disks give no S.M.A.R.T. data.
const QStringList kTwoDiskTasks{"Create Image File",  "Restore Image File", "Copy Disk to Disk",
                                "Mount Image File",   "Disk Diagnostics",   "Online Help File",
                                "Temp Drive 0 ",      "Temp Drive 1 ",      "Status Drive 1",
                                "Quick Test Drive 1", "Status Drive 0",     "Quick Test Drive 0"};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void startsOnTheHomePanelWithTheMountListsFilled() {
        MainWindowFixture f;
        QVERIFY(f.window->isVisible());
        QVERIFY(showsOnly(f, Panel::Home));
        QCOMPARE(f.find<QLabel>("lblTitle")->text(), QString::fromUtf8(kMainTitle));
        QVERIFY(f.find("Check1")->isEnabled());
        QCOMPARE(f.find("dispatchlst")->toolTip(),
                 QString("Click on selected item to start a specific task."));
        QStringList letters;
        // Letters c: to z:, 24 entries, expected identically in both mount lists.
        for (char c = 'c'; c <= 'z'; ++c) letters << QString("%1:").arg(c);
        QCOMPARE(f.entries("Combo1"), letters);
        QCOMPARE(f.entries("Combo2"), letters);
        QCOMPARE(f.entries("Combo3"), QString("0 1 2 3 4 5 6 7 8 9").split(' '));
        // Both mount lists preselect x: rather than their first entry.
        QCOMPARE(f.find<QComboBox>("Combo1")->currentText(), QString("x:"));
        QCOMPARE(f.find<QComboBox>("Combo2")->currentText(), QString("x:"));
        QCOMPARE(f.find<QComboBox>("Combo3")->currentText(), QString("0"));
        QCOMPARE(listTexts(f.find<QListWidget>("dispatchlst")), kTwoDiskTasks);
        // A clean start-up shows no message box at all.
        QVERIFY(f.messages.shown.empty());
    }

    void theRestartButtonIsEnabledInSafeModeOnly_data() {
        QTest::addColumn<QString>("safeMode");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("normal boot") << "no" << false;
        QTest::newRow("safe mode") << "yes" << true;
    }
    void theRestartButtonIsEnabledInSafeModeOnly() {
        QFETCH(QString, safeMode);
        QFETCH(bool, enabled);
        MainWindowFixture f([&](sectorama::test::MachineBuilder& m) {
            sectorama::test::twoDiskMachine(m);
            // The safe_mode machine setting is written before the window starts, and Command29's
            // enabled state must follow it.
            m.setMachine("safe_mode", safeMode.toStdString());
        });
        QCOMPARE(f.find("Command29")->isEnabled(), enabled);
    }

    void theToolbarShowsEachPanel() {
        MainWindowFixture f;
        // Each button is clicked from whatever panel the previous pass left, so every panel is
        // also left once.
        for (const PanelFacts& target : kPanels) {
            f.click(target.showButton);
            QVERIFY2(showsOnly(f, target.panel), target.frame);
            // Only the window title changes with the panel; the title label keeps the main title.
            QCOMPARE(f.find<QLabel>("lblTitle")->text(), QString::fromUtf8(kMainTitle));
        }
    }

    void forwardAndBackFollowTheRing() {
        // visible panel, CmdFwd shows, CmcBack shows
        const Panel ring[][3] = {
            {Panel::Home, Panel::Diagnostics, Panel::Mount},
            {Panel::Diagnostics, Panel::Create, Panel::Mount},
            {Panel::Create, Panel::Restore, Panel::Diagnostics},
            {Panel::Restore, Panel::DiskCopy, Panel::Create},
            {Panel::DiskCopy, Panel::Mount, Panel::Restore},
            {Panel::Mount, Panel::Diagnostics, Panel::DiskCopy},
        };
        MainWindowFixture f;
        for (const auto& row : ring) {
            for (const auto& [button, expected] :
                 {std::pair{"CmdFwd", row[1]}, std::pair{"CmcBack", row[2]}}) {
                // Each step first shows the row's panel through its toolbar button, so Forward and
                // Back are both tried from a known start.
                f.click(facts(row[0]).showButton);
                f.click(button);
                QVERIFY2(showsOnly(f, expected),
                         qPrintable(QString("%1 from %2").arg(button, facts(row[0]).frame)));
            }
        }
        f.click("cmdsmart");
        // Home is not in the ring, so the cycle has five panels: five Forward steps go Create,
        // Restore, DiskCopy, Mount and back to Diagnostics.
        for (int i = 0; i < 5; ++i) f.click("CmdFwd");
        QVERIFY(showsOnly(f, Panel::Diagnostics));
    }

    void forwardAndBackDoNothingWhileNoPanelIsVisible() {
        MainWindowFixture f;
        // With every frame hidden visiblePanel() is None, and neither button may show a panel from
        // there.
        for (const PanelFacts& p : kPanels) f.find(p.frame)->hide();
        f.click("CmdFwd");
        f.click("CmcBack");
        QCOMPARE(f.window->visiblePanel(), Panel::None);
    }

    void aPanelIsEnteredFreshAfterItWasLeftDirty() {
        MainWindowFixture f;
        f.click("Command16");
        // Fresh is reset, then the preselected drive analysed: what the first entry showed.
        const QString label = f.find<QLabel>("FSlbl")->text();
        const QImage map = f.find<QLabel>("picImage")->pixmap().toImage();
        const QString remark = f.find<QPlainTextEdit>("Text9")->toPlainText();
        // Every field the create panel fills is dirtied, then the panel is left by Forward and
        // re-entered by Back (Create, Restore, Create).
        f.find<QLabel>("FSlbl")->setText("FAT32");
        f.find<QLabel>("picImage")->setPixmap(QPixmap(10, 10));
        f.find<QPlainTextEdit>("Text9")->setPlainText("fragmented");
        f.find<QLabel>("Label11")->setText("d:\\img.RAWC");
        f.click("CmdFwd");
        f.click("CmcBack");
        QVERIFY(showsOnly(f, Panel::Create));
        QCOMPARE(f.find<QLabel>("FSlbl")->text(), label);
        QCOMPARE(f.find<QLabel>("picImage")->pixmap().toImage(), map);
        QCOMPARE(f.find<QPlainTextEdit>("Text9")->toPlainText(), remark);
        // Label11 starts empty and is not refilled by the analysis, so it must come back empty,
        // unlike the three values above.
        QVERIFY(f.find<QLabel>("Label11")->text().isEmpty());

        f.click("Command17");
        for (const char* name : {"lblbewaar", "Label29", "fslblrest", "FSSizeImg"})
            f.find<QLabel>(name)->setText("x");
        f.find<QLineEdit>("txtbewaar")->setText("123");
        // A reference to the panel's live choice, so the writes below and the checks after
        // re-entry see the same object.
        sectorama::RestoreChoice& choice = f.window->restorePanel.choice;
        choice.plan.destination.kind = sectorama::VolumeKind::Ntfs;
        choice.plan.destination.fileSystemSectors = 123;
        choice.plan.image.kind = sectorama::VolumeKind::Ntfs;
        choice.plan.image.path = "x";
        choice.nextEnabled = true;
        f.find("Command24")->setEnabled(true);
        // Leaving for Mount and dirtying it before re-entering Restore checks that both panels are
        // reset even when another panel was visited between.
        f.click("Command21");
        f.find<QLabel>("Label23")->setText("x");
        f.find<QLabel>("lblFSImage")->setText("FAT");
        f.click("Command17");
        for (const char* name : {"lblbewaar", "Label29", "fslblrest", "FSSizeImg"}) {
            QVERIFY2(f.find<QLabel>(name)->text().isEmpty(), name);
        }
        QVERIFY(f.find<QLineEdit>("txtbewaar")->text().isEmpty());
        QVERIFY(!choice.plan.destination.kind && !choice.plan.destination.fileSystemSectors);
        QVERIFY(!choice.plan.image.kind && choice.plan.image.path.empty());
        QVERIFY(!choice.nextEnabled);
        QVERIFY(!f.find("Command24")->isEnabled());
        // After the reset the drive list selects c: with the SYSTEM label that twoDiskMachine
        // gives it.
        QCOMPARE(f.find<QComboBox>("drvDrive2")->currentText(), QString("c: [SYSTEM]"));
        f.click("Command21");
        QVERIFY(f.find<QLabel>("Label23")->text().isEmpty());
        QVERIFY(f.find<QLabel>("lblFSImage")->text().isEmpty());
    }

    void theDiagnosticsPanelIsEnteredFresh() {
        MainWindowFixture f;
        f.click("cmdsmart");
        f.find<QRadioButton>("Option4")->setChecked(true);
        f.find<QCheckBox>("Check1")->setChecked(true);
        for (const char* name :
             {"Text10", "Text11", "Text12", "Text13", "Text14", "Text15", "txtsmarttot"}) {
            f.find<QLineEdit>(name)->setText("x");
        }
        for (const char* name : {"lblRAW", "Lblsmartsize", "lblmessage"})
            f.find<QLabel>(name)->setText("x");
        f.find("lblwarn")->show();
        // A row added to the S.M.A.R.T. list; re-entering must remove it.
        new QTreeWidgetItem(f.find<QTreeWidget>("listsmart"), QStringList{"", "194"});
        f.find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        // The panel is left by Home, not by Forward or Back, and then re-entered.
        f.click("CmdHome");
        f.click("cmdsmart");
        // Option3 checked again after Option4 was means the radio group returns to its default,
        // not to the last choice.
        QVERIFY(f.find<QRadioButton>("Option3")->isChecked());
        QVERIFY(!f.find<QCheckBox>("Check1")->isChecked());
        for (const char* name :
             {"Text10", "Text11", "Text12", "Text13", "Text14", "Text15", "txtsmarttot"}) {
            QVERIFY2(f.find<QLineEdit>(name)->text().isEmpty(), name);
        }
        for (const char* name : {"lblRAW", "Lblsmartsize", "lblmessage"})
            QVERIFY2(f.find<QLabel>(name)->text().isEmpty(), name);
        for (const char* mark : {"lblok", "lblwarn", "lblbad"})
            QVERIFY2(f.find(mark)->isHidden(), mark);
        QCOMPARE(f.find<QTreeWidget>("listsmart")->topLevelItemCount(), 0);
        QCOMPARE(f.find<QTabWidget>("SSTab1")->currentIndex(), 0);
        // Re-entry also refills the disk list with both disks, each once.
        QCOMPARE(f.entries("phsmart"), kBothDisks);
    }

    void theDiskCopyPanelShownTwiceListsEveryDiskOnce() {
        MainWindowFixture f;
        f.click("Command18");
        f.find<QLineEdit>("txtscyl")->setText("1");
        f.find<QLabel>("Label48")->setText("1 Gb");
        f.find("Command27")->setEnabled(true);
        // A second click on Command18 while the panel shows re-enters it; each disk listed twice
        // would mean the lists were appended to instead of refilled.
        f.click("Command18");
        QVERIFY(showsOnly(f, Panel::DiskCopy));
        QCOMPARE(f.entries("Phsource"), kBothDisks);
        QCOMPARE(f.entries("Phdestination"), kBothDisks);
        // Listing leaves the shown text alone: the user picks the disk.
        QVERIFY(f.find<QComboBox>("Phsource")->currentText().isEmpty());
        QVERIFY(f.find<QLineEdit>("txtscyl")->text().isEmpty());
        QVERIFY(f.find<QLabel>("Label48")->text().isEmpty());
        QVERIFY(!f.find("Command27")->isEnabled());
    }

    void theDiskListsHoldTheDisksOnlyOnTheirOwnPanel() {
        MainWindowFixture f;
        const struct {
            const char* button;
            QStringList copyLists;
            QStringList diagList;
        } cases[] = {
            {"cmdsmart", {}, kBothDisks}, {"Command18", kBothDisks, {}},
            {"Command16", {}, {}},        {"cmdsmart", {}, kBothDisks},
            {"Command17", {}, {}},        {"Command18", kBothDisks, {}},
            {"Command21", {}, {}},        {"CmdHome", {}, {}},
        };
        for (const auto& c : cases) {
            f.click(c.button);
            QCOMPARE(f.entries("Phsource"), c.copyLists);
            QCOMPARE(f.entries("Phdestination"), c.copyLists);
            QCOMPARE(f.entries("phsmart"), c.diagList);
        }
        // Entering diagnostics through the task list fills its disk list as the toolbar does, and
        // leaves the copy lists empty.
        clickTask(f, "Disk Diagnostics");
        QVERIFY(showsOnly(f, Panel::Diagnostics));
        QCOMPARE(f.entries("phsmart"), kBothDisks);
        QCOMPARE(f.entries("Phsource"), QStringList());
    }

    void eachBackButtonGoesHomeAndResetsItsPanel_data() {
        QTest::addColumn<QString>("showButton");
        QTest::addColumn<QString>("backButton");
        QTest::addColumn<QString>("field");  // a label of the panel that the reset empties
        QTest::newRow("create") << "Command16"
                                << "Command8"
                                << "Label11";
        QTest::newRow("restore") << "Command17"
                                 << "Command23"
                                 << "Label29";
        QTest::newRow("disk copy") << "Command18"
                                   << "Command28"
                                   << "Label47";
        QTest::newRow("mount") << "Command21"
                               << "Command12"
                               << "Label23";
        QTest::newRow("diagnostics") << "cmdsmart"
                                     << "Command32"
                                     << "lblmessage";
    }
    void eachBackButtonGoesHomeAndResetsItsPanel() {
        QFETCH(QString, showButton);
        QFETCH(QString, backButton);
        QFETCH(QString, field);
        MainWindowFixture f;
        f.click(qPrintable(showButton));
        f.find<QLabel>(qPrintable(field))->setText("dirty");
        // The task list is emptied first, so the check below shows that going home rebuilds it.
        f.find<QListWidget>("dispatchlst")->clear();
        f.click(qPrintable(backButton));
        QVERIFY(showsOnly(f, Panel::Home));
        QVERIFY(f.find<QLabel>(qPrintable(field))->text().isEmpty());
        QCOMPARE(listTexts(f.find<QListWidget>("dispatchlst")), kTwoDiskTasks);
        // Going home also leaves the disk lists of the copy and diagnostics panels empty.
        QCOMPARE(f.entries("Phsource"), QStringList());
        QCOMPARE(f.entries("phsmart"), QStringList());
    }

    void theFixedTaskItemsStartTheirTasks() {
        MainWindowFixture f;
        const std::pair<const char*, Panel> cases[] = {
            {"Create Image File", Panel::Create},     {"Restore Image File", Panel::Restore},
            {"Copy Disk to Disk", Panel::DiskCopy},   {"Mount Image File", Panel::Mount},
            {"Disk Diagnostics", Panel::Diagnostics},
        };
        for (const auto& [text, panel] : cases) {
            // Each task is started from the home panel, where the task list lives.
            f.click("CmdHome");
            clickTask(f, text);
            QVERIFY2(showsOnly(f, panel), text);
        }
        QCOMPARE(f.entries("Phsource"), QStringList());
    }

    // The task item on the home panel, the help button on every panel.
    void helpOpensThePageOfTheVisiblePanel() {
        // Create and Restore share one help page; Home opens frameset.htm through Command19 as
        // well as through the task item.
        const std::pair<Panel, const char*> pages[] = {
            {Panel::Diagnostics, "hlp_diag.htm"}, {Panel::Create, "hlp_img.htm"},
            {Panel::Restore, "hlp_img.htm"},      {Panel::DiskCopy, "hlp_clone.htm"},
            {Panel::Mount, "hlp_mount.htm"},      {Panel::Home, "frameset.htm"},
        };
        MainWindowFixture f;
        // The expected paths start from the platform's program folder, the one the window is
        // given.
        const std::string help = f.platform->programFolder() + "/help/";
        clickTask(f, "Online Help File");
        QVERIFY(showsOnly(f, Panel::Home));
        // The task item's open comes first; each later line is one Command19 click on the panel
        // shown just before it.
        std::string expected = "open " + sectorama::shellQuote(help + "frameset.htm") + "\n";
        for (const auto& [panel, page] : pages) {
            f.click(facts(panel).showButton);
            f.click("Command19");
            expected += "open " + sectorama::shellQuote(help + page) + "\n";
        }
        // events() reads the machine folder's events.log, so the whole sequence of shell-quoted
        // opens must match line for line.
        QCOMPARE(f.events(), expected);
    }

    void aDiskThatCannotBeOpenedEndsTheProgramAfterItsMessage_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("disk copy") << "Command18";
        QTest::newRow("diagnostics") << "cmdsmart";
    }
    void aDiskThatCannotBeOpenedEndsTheProgramAfterItsMessage() {
        QFETCH(QString, button);
        // Disk 1 is refused only after the start-up, whose task list would end the program first.
        sectorama::test::ForwardingPlatform* refusing = nullptr;
        // Both disks are readable during start-up; refusableLater wraps the platform and stores
        // the wrapper in refusing for later.
        MainWindowFixture f(
            [](sectorama::test::MachineBuilder& m) {
                m.addDisk(0, 2048);
                m.addDisk(1, 2048);
            },
            true, sectorama::test::refusableLater(refusing));
        QVERIFY(f.messages.shown.empty());
        // From here on, reads of disk 1 fail with EACCES, which the message reports as "Permission
        // denied".
        refusing->fail(sectorama::test::FileCall::Read, R"(\\.\PHYSICALDRIVE1)", EACCES);
        bool aboutClosed = false;
        f.window->showAbout();
        // destroyed fires if the About window is ever deleted; aboutClosed stays false otherwise.
        connect(f.window->windows().window(sectorama::ui::WindowSlot::About), &QObject::destroyed,
                this, [&] { aboutClosed = true; });
        f.click(qPrintable(button));
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{
                     "Error getting physical drive information:\r\nPermission denied"});
        QCOMPARE(f.messages.shown[0].icon, sectorama::MsgIcon::Error);
        // Exactly one program end, counted by the fixture, after the single error box.
        QCOMPARE(f.programEnds, 1);
        QVERIFY(f.window->programEnded());
        // Ended at once: the show stopped and no closing order ran.
        QVERIFY(!f.find(facts(button == "cmdsmart" ? Panel::Diagnostics : Panel::DiskCopy).frame)
                     ->isVisibleTo(f.window.get()));
        QVERIFY(!f.window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Even after deferred deletes the About window was not deleted, which shows that ending
        // the program skipped the closing order.
        QVERIFY(!aboutClosed);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
