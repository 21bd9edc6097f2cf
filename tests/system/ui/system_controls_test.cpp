// SPDX-License-Identifier: GPL-3.0-or-later
// The system controls of the main window on a virtual machine: what each button tells the user
// and what it starts (events.log), through the window.
#include <QComboBox>
#include <QDir>
#include <filesystem>

#include "platform/common/shell_quote.h"
#include "shell/ui/main_window_fixture.h"
#include "support/forwarding_platform.h"

using sectorama::MsgIcon;
using sectorama::shellQuote;
using sectorama::test::MachineBuilder;
using sectorama::test::MainWindowFixture;
namespace fs = std::filesystem;

namespace {

const char* const kBootIni =
    "[boot loader]\r\n"
    "timeout=30\r\n"
    "default=multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS\r\n"
    "[operating systems]\r\n"
    "multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS=\"Microsoft Windows XP Professional\"\r\n";

// c: is the NTFS partition of disk 0, with a folder for its files holding boot.ini; safe mode.
void safeModeMachine(MachineBuilder& machine) {
    machine.addDisk(0, 8192, {{0x07, 2048, 4096}});
    machine.addPartitionVolume('c', 0, 1, {{"label", "SYSTEM"}, {"fs", "NTFS"}, {"root", "c"}});
    machine.setMachine("safe_mode", "yes");
    fs::create_directories(machine.dir() / "c");
    std::ofstream(machine.dir() / "c/boot.ini", std::ios::binary) << kBootIni;
    std::ofstream(machine.dir() / "ormb.exe", std::ios::binary) << "MZ";
}

// Runs in the machine's folder, which holds the companion program, and goes back after.
class InFolder {
  public:
    explicit InFolder(const fs::path& folder) : before_(QDir::currentPath()) {
        QDir::setCurrent(QString::fromStdString(folder.string()));
    }
    ~InFolder() { QDir::setCurrent(before_); }

  private:
    QString before_;
};

// A system that refuses every restart and power-off.
class RefusingRestart final : public sectorama::test::ForwardingPlatform {
  public:
    explicit RefusingRestart(std::unique_ptr<sectorama::Platform> inner)
        : ForwardingPlatform(*inner), inner_(std::move(inner)) {}
    bool exitWindows(uint32_t) override { return false; }

  private:
    std::unique_ptr<sectorama::Platform> inner_;
};

}  // namespace

class SystemControlsTest : public QObject {
    Q_OBJECT

  private slots:
    // The message cannot be cancelled; the program ends once the system took the request.
    void theRestartButtonRestartsOrAfterADiskCopyPowersOff_data() {
        QTest::addColumn<bool>("diskCopied");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("event");
        QTest::newRow("no disk copy") << false << "Sectorama will now reboot your PC"
                                      << "exit-windows 2\n";
        QTest::newRow("after a disk copy")
            << true << "After a diskcopy Sectorama will shut down the PC"
            << "exit-windows 8\n";
    }
    void theRestartButtonRestartsOrAfterADiskCopyPowersOff() {
        QFETCH(bool, diskCopied);
        QFETCH(QString, firstLine);
        QFETCH(QString, event);
        MainWindowFixture f(safeModeMachine);
        if (diskCopied) f.window->setDiskCopied();
        f.messages.answers = {sectorama::MsgAnswer::Cancel};
        f.click("Command29");
        QCOMPARE(f.messages.shown.size(), size_t{1});
        QVERIFY(QString::fromStdString(f.messages.shown[0].text).startsWith(firstLine));
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Information);
        QCOMPARE(QString::fromStdString(f.events()), event);
        QCOMPARE(f.programEnds, 1);
        QVERIFY(!f.window->isVisible());
    }

    void aRefusedRestartLeavesTheProgramOpen() {
        MainWindowFixture f(safeModeMachine, true, [](std::unique_ptr<sectorama::Platform> inner) {
            return std::make_unique<RefusingRestart>(std::move(inner));
        });
        f.click("Command29");
        QCOMPARE(f.messages.shown.size(), size_t{1});
        QCOMPARE(f.programEnds, 0);
        QVERIFY(f.window->isVisible());
    }

    void theDefragmenterButtonExplainsAndStartsNothing() {
        MainWindowFixture f(safeModeMachine);
        f.click("Command16");
        f.messages.shown.clear();
        f.click("Command3");
        QCOMPARE(f.messages.shown.size(), size_t{1});
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Information);
        QVERIFY(f.messages.shown[0].text.find("no defragmenter") != std::string::npos);
        QCOMPARE(f.events(), std::string());
    }

    // The drive list's first three characters, blank included, reach the script as one word; c:
    // is a partition of disk 0's image, which is checked as that extent (from sector 2048, 4096
    // sectors), not as the whole disk.
    void checkDiskStartsTheScriptWithTheChosenDriveInATerminal() {
        MainWindowFixture f(safeModeMachine);
        f.click("Command16");
        QCOMPARE(f.find<QComboBox>("drvDrive")->currentText(), QString("c: [SYSTEM]"));
        f.click("Command14");
        const std::string script = f.platform->programFolder() + "/runchk";
        const std::string device = f.platform->identify(R"(\\.\c:)")->device;
        QCOMPARE(f.events(), "start x-terminal-emulator -e " + shellQuote(script) + " 'c: ' " +
                                 shellQuote(device) + " NTFS --offset 1048576 --size 2097152\n");
    }

    // A press adds the entry, the next one puts the file back byte for byte.
    void theBootMenuButtonAddsTheEntryThenRemovesIt() {
        MainWindowFixture f(safeModeMachine);
        InFolder here(f.dir.path());
        f.click("bootmenu");
        const std::string added = sectorama::test::readText(f.dir / "c/boot.ini");
        QVERIFY(added.starts_with(kBootIni));
        QVERIFY(
            added.ends_with("\\WINDOWS=\"Quillfen Sectorama\" "
                            "/safeboot:minimal(alternateshell)\r\n"));
        QVERIFY(fs::exists(f.dir / "c/ormb.exe"));
        f.click("bootmenu");
        QCOMPARE(sectorama::test::readText(f.dir / "c/boot.ini"), std::string(kBootIni));
        QVERIFY(!fs::exists(f.dir / "c/boot.zpv"));
        QVERIFY(!fs::exists(f.dir / "c/ormb.exe"));
        QCOMPARE(f.messages.texts(),
                 (std::vector<std::string>{
                     "Menu item has been added to the boot menu.\r\nSelect Sectorama menu item "
                     "from the boot-\r\nmenu to run the program in safe mode",
                     "Original boot configuration was successfully restored."}));
        QCOMPARE(f.events(), std::string());
    }
};

QTEST_MAIN(SystemControlsTest)
#include "system_controls_test.moc"
