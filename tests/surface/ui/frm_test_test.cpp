// SPDX-License-Identifier: GPL-3.0-or-later
// FrmTest on a virtual machine whose disk 0 remaps: "Next >>", a read/write run that asks first
// and reallocates, Abort, a quick test read that hangs, a disk changed on the panel during a run, a
// refused block size, a disk that cannot be opened, and the task list's quick test opening.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "diagnostics/attribute_history.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/operation_window.h"
#include "shell/ui/stuck_read_probe.h"
#include "shell/ui/window_controls.h"
#include "support/forwarding_platform.h"
#include "support/sector_device.h"
#include "support/sector_pattern.h"
#include "support/smart_machine.h"
#include "surface/ui/frm_test_window.h"

using sectorama::test::clickControl;
using sectorama::test::clickWhenEnabled;
using sectorama::test::control;
using sectorama::test::MachineBuilder;
using sectorama::test::MainWindowFixture;
using sectorama::test::operationIdle;
using sectorama::ui::OperationWindow;
using sectorama::ui::WindowSlot;

namespace {

constexpr uint64_t kSectors = 256;

// Disk 0: 256 patterned sectors, three unreadable, remapping.
void testMachine(MachineBuilder& machine) {
    machine.addDisk(0, kSectors, {}, {{"unreadable", "10, 100, 200"}, {"remap", "yes"}});
    sectorama::test::writePatternImage(machine.diskImage(0), kSectors, kSectors);
}

// The same disk 0, and a disk 1 that has reallocated 300 sectors long ago.
void twoDiskMachine(MachineBuilder& machine) {
    testMachine(machine);
    std::vector<sectorama::AttributeEntry> attributes = sectorama::test::sampleAttributes();
    attributes[3].raw = 300;  // attribute 5
    sectorama::test::Recording worn = sectorama::test::sampleRecording();
    worn.data = sectorama::test::attributeSector(attributes);
    sectorama::test::addSmartDisk(machine, 1, {worn}, kSectors);
}

// Runs `action` the first time the events run while `when` is enabled: inside a run, at its
// first pump after the run enabled Abort.
void onceEnabled(QWidget* when, std::function<void()> action) {
    auto* timer = new QTimer(when);
    QObject::connect(timer, &QTimer::timeout, when, [when, timer, action] {
        if (!when->isEnabled()) return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(0);
}

struct Fixture : MainWindowFixture {
    explicit Fixture(void (*machine)(MachineBuilder&) = testMachine)
        : MainWindowFixture(machine, true, [](std::unique_ptr<sectorama::Platform> inner) {
              return std::make_unique<Forwarding>(std::move(inner));
          }) {
        click("cmdsmart");
    }
    // Lets the test make the disk's opens fail once the window has listed it.
    struct Forwarding : sectorama::test::ForwardingPlatform {
        explicit Forwarding(std::unique_ptr<sectorama::Platform> inner)
            : ForwardingPlatform(*inner), owned(std::move(inner)) {}
        std::unique_ptr<sectorama::Platform> owned;
    };
    Forwarding& forwarding() const { return dynamic_cast<Forwarding&>(*platform); }
    // The panel's choice, then "Next >>".
    OperationWindow* open(const QString& disk, bool full = false, bool readWrite = false,
                          const QString& blockSize = "64") {
        auto* list = find<QComboBox>("phsmart");
        list->setCurrentIndex(list->findText(disk));
        find<QRadioButton>(full ? "Option4" : "Option3")->setChecked(true);
        find<QCheckBox>("Check1")->setChecked(readWrite);
        find<QComboBox>("Combo4")->setEditText(blockSize);
        click("Command33");
        auto* w = qobject_cast<OperationWindow*>(window->windows().window(WindowSlot::FrmTest));
        if (w == nullptr) qFatal("FrmTest did not open");
        return w;
    }
    std::vector<uint8_t> disk(uint64_t sector, uint64_t count) const {
        return sectorama::test::readAt(dir / "disks/disk0.img", sector * 512, count * 512);
    }
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The command line's question before a read/write test.
const std::string kReadWriteQuestion =
    "Every block of \\\\.\\PhysicalDrive0 will be read and written back in place; sectors that "
    "cannot be read are overwritten with bytes 0xF6.";

}  // namespace

class FrmTestTest : public QObject {
    Q_OBJECT

  private slots:
    void nextNeedsADiskAndOpensTheIdleWindow() {
        Fixture f;
        f.find<QComboBox>("phsmart")->setCurrentIndex(-1);
        f.click("Command33");
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{"Please select a physical disk first!"});
        QVERIFY(f.window->windows().window(WindowSlot::FrmTest) == nullptr);
        OperationWindow* w = f.open("0");
        QCOMPARE(w->objectName(), QString("FrmTest"));
        QCOMPARE(w->windowTitle(), QString("Drive Diagnostics"));
        QCOMPARE(control<QAbstractButton>(w, "CommandOpenDisk")->text(), QString("&Run Tests"));
        control<QPlainTextEdit>(w, "txtLog");
        QVERIFY(control<QLineEdit>(w, "txtabort")->isHidden());
        QVERIFY(operationIdle(w, "CommandOpenDisk"));
    }

    // Blocks 1, 2 and 4 of 64 sectors hold an unreadable sector each: those three sectors alone
    // become 0xF6, the drive reallocates them, and the window says so after the test.
    void aReadWriteRunReallocatesAndSaysSo() {
        Fixture f;
        OperationWindow* w = f.open("0", true, true);
        clickControl(w, "CommandOpenDisk");
        const std::string& log = w->logText();
        QVERIFY2(contains(log,
                          "Starting read/write test ... \r\nBlock size:64\r\nBlocks to read:4\r\n"
                          "count = 5\r\n0\r\n"),
                 log.c_str());
        QVERIFY2(contains(log,
                          "Blocks not read:3 (64 sectors/block)\r\n"
                          "Unreadable sectors:3\r\n"
                          "3 sector have been reallocated and added to spare pool ... \r\n"),
                 log.c_str());
        QCOMPARE(f.messages.texts(),
                 (std::vector<std::string>{kReadWriteQuestion,
                                           "One or more errors occurred while reading the drive! ",
                                           "3 BAD sectors were reallocated\r\nand replaced."}));
        const std::vector<uint8_t> filler(512, 0xF6);
        for (const uint64_t sector : {uint64_t{10}, uint64_t{100}, uint64_t{200}}) {
            QVERIFY(f.disk(sector, 1) == filler);
            QVERIFY(f.disk(sector + 1, 5) == sectorama::test::patternSectors(sector + 1, 5));
            QVERIFY(f.disk(sector - 5, 5) == sectorama::test::patternSectors(sector - 5, 5));
        }
        QVERIFY(!(w->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(operationIdle(w, "CommandOpenDisk"));
        QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QString("Ready."));
    }

    // Abort at the first pump of the run: block 1 is the last.
    void abortEndsTheRunAfterTheCurrentBlock() {
        Fixture f;
        OperationWindow* w = f.open("0", true, false, "8");
        clickWhenEnabled(control<QAbstractButton>(w, "Command4"));
        clickControl(w, "CommandOpenDisk");
        QVERIFY2(contains(w->logText(), "Blocks to read:32\r\ncount = 33\r\n0\r\n"),
                 w->logText().c_str());
        QVERIFY2(contains(w->logText(), "Blocks not read:0 (8 sectors/block)\r\n"),
                 w->logText().c_str());
        // The full bar and "Ready." would pass for a clean run: the log says it was not one.
        QVERIFY2(w->logText().ends_with("The test was aborted before its end.\r\n"),
                 w->logText().c_str());
        QVERIFY(control<QLineEdit>(w, "txtabort")->text().isEmpty());
        QVERIFY(operationIdle(w, "CommandOpenDisk"));
        // No block past the abort is counted, so no error box. (The engine reads ahead: sectors it
        // met there that this live drive cannot read count as pending, and the query after the
        // test may say so.)
        for (const std::string& text : f.messages.texts())
            QVERIFY2(text.find("errors occurred") == std::string::npos, text.c_str());
    }

    // A quick test whose first read hangs on a failing sector: the window keeps painting and
    // takes Abort while it waits, and the test ends after the next pass with the same lines as an
    // Abort between reads.
    void aQuickTestReadThatHangsLeavesTheWindowPaintingAndTakingAbort() {
        Fixture f;
        auto medium = std::make_shared<sectorama::test::SectorMedium>();
        medium->bytes = f.disk(0, kSectors);
        medium->stuckSector = 0;  // the first pass's head
        f.forwarding().serve(R"(\\.\PhysicalDrive0)", [medium] {
            return std::make_unique<sectorama::test::SectorDevice>(medium);
        });
        OperationWindow* w = f.open("0");
        sectorama::test::StuckReadProbe probe(w, *medium);
        clickControl(w, "CommandOpenDisk");
        QVERIFY2(!medium->gate.expired(), "the read hung on the window's thread");
        QVERIFY(probe.sawTheReadWait());
        QVERIFY(probe.abortTaken());
        QVERIFY2(contains(w->logText(),
                          "count = 10001\r\nClosing file request sent ... \r\n"
                          "Blocks not read:0 (64 sectors/block)\r\n"),
                 w->logText().c_str());
        QVERIFY2(w->logText().ends_with("The test was aborted before its end.\r\n"),
                 w->logText().c_str());
        QVERIFY(f.messages.texts().empty());
        QVERIFY(control<QLineEdit>(w, "txtabort")->text().isEmpty());
        QVERIFY(operationIdle(w, "CommandOpenDisk"));
        QCOMPARE(control<QLabel>(w, "Label1")->text(), QString("Ready."));
    }

    // Read/write asks first, in the command line's words; Cancel leaves the disk as it was and
    // the window idle.
    void aReadWriteRunAsksBeforeItWrites() {
        Fixture f;
        f.messages.answers = {sectorama::MsgAnswer::Cancel};
        OperationWindow* w = f.open("0", true, true);
        clickControl(w, "CommandOpenDisk");
        QCOMPARE(f.messages.texts(), std::vector<std::string>{kReadWriteQuestion});
        QCOMPARE(f.messages.shown[0].icon, sectorama::MsgIcon::Warning);
        QCOMPARE(f.messages.shown[0].buttons, sectorama::MsgButtons::OkCancel);
        QVERIFY(f.disk(0, kSectors) == sectorama::test::patternSectors(0, kSectors));
        QVERIFY2(w->logText().empty(), w->logText().c_str());
        QVERIFY(operationIdle(w, "CommandOpenDisk"));
        // A read-only run has nothing to ask.
        f.messages.shown.clear();
        w = f.open("0", true, false);
        clickControl(w, "CommandOpenDisk");
        QVERIFY(contains(w->logText(), "Starting read-only test ... "));
        for (const std::string& text : f.messages.texts()) QVERIFY(text != kReadWriteQuestion);
    }

    // The user picks disk 1 on the panel while disk 0 is tested: the counts after the test are
    // still disk 0's, and disk 1's history is left alone.
    void theQueriesAroundARunAreOfTheDiskItStartedWith() {
        Fixture f(twoDiskMachine);
        const std::string drive1 = sectorama::historyKeyPath(1);
        f.platform->settings().store(drive1, "5", "untouched");
        OperationWindow* w = f.open("0", true, true);
        auto* disks = f.find<QComboBox>("phsmart");
        onceEnabled(control<QAbstractButton>(w, "Command4"),
                    [disks] { disks->setCurrentIndex(disks->findText("1")); });
        clickControl(w, "CommandOpenDisk");
        QCOMPARE(disks->currentText(), QString("1"));
        QVERIFY2(contains(w->logText(),
                          "Blocks not read:3 (64 sectors/block)\r\n"
                          "Unreadable sectors:3\r\n"
                          "3 sector have been reallocated and added to spare pool "
                          "... \r\n"),
                 w->logText().c_str());
        QCOMPARE(f.messages.texts().back(),
                 std::string("3 BAD sectors were reallocated\r\nand replaced."));
        QCOMPARE(f.platform->settings().load(drive1, "5"), std::optional<std::string>("untouched"));
    }

    void aBlockSizeOutsideOneToSixtyFourIsRefusedBeforeAnythingOpens() {
        Fixture f;
        OperationWindow* w = f.open("0", true, true, "0");
        clickControl(w, "CommandOpenDisk");
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{
                     "The block size must be a whole number of sectors from 1 to 64."});
        QVERIFY(w->logText().empty());
        QVERIFY(operationIdle(w, "CommandOpenDisk"));
    }

    void aDiskThatCannotBeOpenedClosesTheWindow() {
        Fixture f;
        QPointer<OperationWindow> w = f.open("0");
        f.forwarding().fail(sectorama::test::FileCall::Read, R"(\\.\PhysicalDrive0)", EACCES);
        clickControl(w, "CommandOpenDisk");
        QCOMPARE(f.messages.texts().back(),
                 std::string("Error opening the drive.\r\nClose some applications and try again."));
        QVERIFY(w.isNull() || !w->isVisible());
    }

    void theQuickTestItemOpensTheWindowOnTop() {
        Fixture f;
        f.find<QRadioButton>("Option4")->setChecked(true);
        f.find<QComboBox>("phsmart")->setEditText("");
        sectorama::ui::openQuickTest(*f.window, f.window->diagPanel, "0");
        QVERIFY(f.find<QRadioButton>("Option3")->isChecked());
        QCOMPARE(f.find<QTabWidget>("SSTab1")->currentIndex(), 1);
        QWidget* w = f.window->windows().window(WindowSlot::FrmTest);
        QVERIFY(w != nullptr && w->isVisible());
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f.find<QComboBox>("phsmart")->currentText(), QString("0"));
        clickControl(w, "CommandOpenDisk");
        QVERIFY(contains(static_cast<OperationWindow*>(w)->logText(), "count = 10001\r\n"));
        // The quick test's text stands until the query after the test writes its own.
        QCOMPARE(f.find<QLabel>("lblmessage")->text(), QString("No news is good news ..."));
    }
};

QTEST_MAIN(FrmTestTest)
#include "frm_test_test.moc"
