// SPDX-License-Identifier: GPL-3.0-or-later
// The boot-record windows frmMBRBR and frmBoot: opened from the toolbar with their device lists,
// backup and restore through the browse dialog and Apply on a virtual machine, the refusal of a
// file that is no record of the kind, the warning before a boot sector of another file system, the
// fatal message of the disk listing, and a cancelled browse dialog.
#include <QRadioButton>
#include <cerrno>

#include "bootrecords/boot_record_fixture.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/window_controls.h"
#include "support/boot_sectors.h"

using sectorama::MsgAnswer;
using sectorama::MsgButtons;
using sectorama::MsgIcon;
using sectorama::test::clickControl;
using sectorama::test::control;
using sectorama::test::MachineBuilder;
using sectorama::test::MainWindowFixture;
using sectorama::ui::WindowSlot;

Q_DECLARE_METATYPE(MsgAnswer)
Q_DECLARE_METATYPE(WindowSlot)

namespace {

constexpr uint32_t kFirst = 64;  // d: on disk 0
constexpr const char* kCompleted = "The operation completed successfully.";

// Disk 0 holds the FAT32 volume d: from sector 64; disk 1 is blank.
void bootRecordMachine(MachineBuilder& machine) {
    const auto disk0 = machine.addDisk(0, 2048, {{0x0C, kFirst, 1024}});
    machine.addDisk(1, 256);
    machine.addPartitionVolume('d', 0, 1, {{"label", "DATA"}});
    sectorama::test::writeAt(disk0, uint64_t{kFirst} * 512, sectorama::test::fat32BootSector(1024));
}

class BootRecordFixture : public MainWindowFixture {
  public:
    explicit BootRecordFixture(
        const std::function<void(MachineBuilder&)>& configure = bootRecordMachine,
        const PlatformWrap& wrap = {})
        : MainWindowFixture(configure, true, wrap) {}

    // Opens the window through its toolbar button.
    QWidget* open(WindowSlot slot) {
        click(slot == WindowSlot::frmMBRBR ? "Command5" : "Command4");
        return window->windows().window(slot);
    }

    std::vector<uint8_t> diskSector(int disk, uint64_t sector) const {
        return sectorama::test::readAt(dir / ("disks/disk" + std::to_string(disk) + ".img"),
                                       sector * 512, 512);
    }

    std::filesystem::path file(const std::string& name, const std::vector<uint8_t>& bytes) const {
        sectorama::test::writeFile(dir / name, bytes);
        return dir / name;
    }

    // Browses for `path`, picks the option and clicks Apply.
    void apply(QWidget* w, const std::filesystem::path& path, const char* option) {
        dialogs.answers.push_back(path.string());
        clickControl(w, "Command1");
        control<QRadioButton>(w, option)->setChecked(true);
        clickControl(w, "Command3");
    }
};

// Each window over the same machine: where its record lies and how its device is chosen.
struct Twin {
    WindowSlot slot;
    const char* deviceList;
    const char* device;  // typed into PhDisk, or chosen in Drive1
    uint64_t sector;     // on disk 0
    const char* filter;
};
const Twin kTwins[] = {
    {WindowSlot::frmMBRBR, "PhDisk", "0", 0, "RAW Image MBR Backup File (*.MBF)|*.MBF"},
    {WindowSlot::frmBoot, "Drive1", "d: [DATA]", kFirst,
     "RAW Image Boot Sector Backup File (*.BSB)|*.BSB"},
};

const Twin& twinOf(WindowSlot slot) {
    return slot == WindowSlot::frmMBRBR ? kTwins[0] : kTwins[1];
}

void chooseDevice(QWidget* w, const Twin& twin) {
    auto* list = control<QComboBox>(w, twin.deviceList);
    if (list->isEditable()) {
        list->setEditText(twin.device);
    } else {
        list->setCurrentIndex(list->findText(twin.device));
    }
}

void addTwinRows() {
    QTest::addColumn<WindowSlot>("slot");
    QTest::newRow("frmMBRBR") << WindowSlot::frmMBRBR;
    QTest::newRow("frmBoot") << WindowSlot::frmBoot;
}

}  // namespace

class BootRecordWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void theToolbarOpensEachWindowEmpty_data() {
        QTest::addColumn<WindowSlot>("slot");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("current");
        QTest::newRow("frmMBRBR") << WindowSlot::frmMBRBR << "Backup/Restore MBR"
                                  << QStringList{"0", "1"} << "";
        QTest::newRow("frmBoot") << WindowSlot::frmBoot << "Backup/Restore Boot Sector"
                                 << QStringList{"d: [DATA]"} << "d: [DATA]";
    }
    void theToolbarOpensEachWindowEmpty() {
        QFETCH(WindowSlot, slot);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        QFETCH(QString, current);
        BootRecordFixture f;
        QWidget* w = f.open(slot);
        QVERIFY(w != nullptr);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->parentWidget(), f.window.get());
        auto* list = control<QComboBox>(w, twinOf(slot).deviceList);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
        QCOMPARE(shown, entries);
        QCOMPARE(list->currentText(), current);
        QVERIFY(control<QLabel>(w, "Label2")->text().isEmpty());
        QVERIFY(!control<QRadioButton>(w, "Option1")->isChecked());
        QVERIFY(!control<QRadioButton>(w, "Option2")->isChecked());
        // Every control inside the drawn frame.
        const QRect inside(19, 30, w->width() - 38, w->height() - 60);
        for (const char* name : {"Frame1", "Frame2", "Frame3", "Command2", "Command3"})
            QVERIFY2(inside.contains(control(w, name)->geometry()), name);

        // Exit discards the choices: the window opened again starts empty.
        f.dialogs.answers.push_back((f.dir / "chosen").string());
        clickControl(w, "Command1");
        control<QRadioButton>(w, "Option2")->setChecked(true);
        clickControl(w, "Command2");
        QVERIFY(!w->isVisible());
        sectorama::test::deleteClosedWindows();
        w = f.open(slot);
        QVERIFY(w != nullptr && w->isVisible());
        QVERIFY(control<QLabel>(w, "Label2")->text().isEmpty());
        QVERIFY(!control<QRadioButton>(w, "Option2")->isChecked());
        QVERIFY(f.messages.shown.empty());
    }

    // A backup into a new file, then a changed record restored from another file.
    void backupAndRestoreThroughTheWindow_data() { addTwinRows(); }
    void backupAndRestoreThroughTheWindow() {
        QFETCH(WindowSlot, slot);
        const Twin& twin = twinOf(slot);
        BootRecordFixture f;
        QWidget* w = f.open(slot);
        chooseDevice(w, twin);
        const std::filesystem::path backup = f.dir / "saved";
        f.apply(w, backup, "Option1");
        QCOMPARE(f.dialogs.requests.size(), 1u);
        QCOMPARE(f.dialogs.requests[0].filter, std::string(twin.filter));
        QCOMPARE(control<QLabel>(w, "Label2")->text(), QString::fromStdString(backup.string()));
        QCOMPARE(f.messages.texts(), std::vector<std::string>{kCompleted});
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Information);
        QCOMPARE(std::filesystem::file_size(backup), 512u);
        QCOMPARE(sectorama::test::readAt(backup, 0, 512), f.diskSector(0, twin.sector));

        std::vector<uint8_t> changed = f.diskSector(0, twin.sector);
        changed[0x1B0] ^= 0xFF;  // boot code of an MBR, boot code of a FAT32 boot sector
        f.messages.shown.clear();
        f.apply(w, f.file("changed", changed), "Option2");
        QCOMPARE(f.messages.texts(), std::vector<std::string>{kCompleted});
        QCOMPARE(f.diskSector(0, twin.sector), changed);
        QVERIFY(w->isVisible());
    }

    // A boot sector going onto a disk's MBR, an MBR going onto a volume: refused with what the
    // file holds; the window has no way past it, and stays open.
    void aFileThatIsNoRecordOfTheKindIsRefused_data() { addTwinRows(); }
    void aFileThatIsNoRecordOfTheKindIsRefused() {
        QFETCH(WindowSlot, slot);
        const Twin& twin = twinOf(slot);
        BootRecordFixture f;
        const std::vector<uint8_t> before = f.diskSector(0, twin.sector);
        const std::vector<uint8_t> unlike = slot == WindowSlot::frmMBRBR
                                                ? sectorama::test::fat32BootSector(1024)
                                                : sectorama::test::mbrSector(0x07, 63, 1000);
        QWidget* w = f.open(slot);
        chooseDevice(w, twin);
        f.apply(w, f.file("unlike", unlike), "Option2");
        QCOMPARE(f.messages.shown.size(), 1u);
        const auto& refusal = f.messages.shown[0];
        QCOMPARE(refusal.icon, MsgIcon::Error);
        QCOMPARE(refusal.buttons, MsgButtons::Ok);
        QVERIFY2(refusal.text.find(slot == WindowSlot::frmMBRBR
                                       ? "boot sector of a FAT32 volume, not a master boot record"
                                       : "a master boot record with a partition table") !=
                     std::string::npos,
                 refusal.text.c_str());
        QVERIFY2(refusal.text.find("Nothing was written to") != std::string::npos,
                 refusal.text.c_str());
        QCOMPARE(f.diskSector(0, twin.sector), before);
        QVERIFY(w->isVisible());
    }

    // The boot sector of a FAT32 volume onto the NTFS volume d: would leave d: unusable: the
    // warning names both, Cancel is its default, and only OK writes it.
    void aBootSectorOfAnotherFileSystemWarnsWithCancelAsTheDefault_data() {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("Cancel") << MsgAnswer::Cancel;
        QTest::newRow("OK") << MsgAnswer::Ok;
    }
    void aBootSectorOfAnotherFileSystemWarnsWithCancelAsTheDefault() {
        QFETCH(MsgAnswer, answer);
        BootRecordFixture f([](MachineBuilder& machine) {
            const auto disk0 = machine.addDisk(0, 2048, {{0x07, kFirst, 1024}});
            machine.addPartitionVolume('d', 0, 1, {{"label", "DATA"}, {"fs", "NTFS"}});
            sectorama::test::writeAt(
                disk0, uint64_t{kFirst} * 512,
                sectorama::test::bootSector(sectorama::test::BootKind::Ntfs, 1024));
        });
        const std::vector<uint8_t> before = f.diskSector(0, kFirst);
        const std::filesystem::path fat32 =
            f.file("fat32.BSB", sectorama::test::fat32BootSector(1024));
        QWidget* w = f.open(WindowSlot::frmBoot);
        chooseDevice(w, twinOf(WindowSlot::frmBoot));
        f.messages.answers.push_back(answer);
        f.apply(w, fat32, "Option2");
        QVERIFY(!f.messages.shown.empty());
        const auto& warning = f.messages.shown[0];
        QCOMPARE(warning.icon, MsgIcon::Warning);
        QCOMPARE(warning.buttons, MsgButtons::OkCancelDefaultCancel);
        const std::string names = "The file " + fat32.string() +
                                  " holds the boot sector of a FAT32 volume, but d: is an NTFS "
                                  "volume.";
        QVERIFY2(warning.text.starts_with(names), warning.text.c_str());
        if (answer == MsgAnswer::Cancel) {
            QCOMPARE(f.messages.shown.size(), 1u);
            QCOMPARE(f.diskSector(0, kFirst), before);
        } else {
            QCOMPARE(f.messages.texts().back(), std::string(kCompleted));
            QCOMPARE(f.diskSector(0, kFirst), sectorama::test::fat32BootSector(1024));
        }
        QVERIFY(w->isVisible());
    }

    // The browse dialog's answer replaces the path: a cancelled dialog leaves none, and Apply
    // then asks for the missing value without touching the old file or the device.
    void aCancelledBrowseLeavesNoFile_data() { addTwinRows(); }
    void aCancelledBrowseLeavesNoFile() {
        QFETCH(WindowSlot, slot);
        const Twin& twin = twinOf(slot);
        BootRecordFixture f;
        QWidget* w = f.open(slot);
        chooseDevice(w, twin);
        const std::filesystem::path old = f.file("old", sectorama::test::bytesOf(512, 0x11));
        f.dialogs.answers.push_back(old.string());
        clickControl(w, "Command1");
        clickControl(w, "Command1");  // cancelled
        QVERIFY(control<QLabel>(w, "Label2")->text().isEmpty());
        control<QRadioButton>(w, "Option1")->setChecked(true);
        clickControl(w, "Command3");
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{"Please fill out all required values!"});
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Information);
        QCOMPARE(sectorama::test::readAt(old, 0, 512), sectorama::test::bytesOf(512, 0x11));
        QVERIFY(w->isVisible());
    }

    // Neither option, or no disk number: the same request for the missing values.
    void missingValuesAreAskedFor_data() {
        QTest::addColumn<WindowSlot>("slot");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("option");
        QTest::newRow("MBR, no option") << WindowSlot::frmMBRBR << "0" << false;
        QTest::newRow("MBR, no disk number") << WindowSlot::frmMBRBR << "" << true;
        QTest::newRow("boot sector, no option") << WindowSlot::frmBoot << "d: [DATA]" << false;
    }
    void missingValuesAreAskedFor() {
        QFETCH(WindowSlot, slot);
        QFETCH(QString, device);
        QFETCH(bool, option);
        BootRecordFixture f;
        QWidget* w = f.open(slot);
        Twin twin = twinOf(slot);
        const std::string typed = device.toStdString();
        twin.device = typed.c_str();
        chooseDevice(w, twin);
        f.dialogs.answers.push_back((f.dir / "backup").string());
        clickControl(w, "Command1");
        if (option) control<QRadioButton>(w, "Option1")->setChecked(true);
        clickControl(w, "Command3");
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{"Please fill out all required values!"});
        QVERIFY(!std::filesystem::exists(f.dir / "backup"));
    }

    // A typed number that names no disk fails at the open of the source, and the window closes.
    void aDiskThatDoesNotExistClosesTheWindow() {
        BootRecordFixture f;
        QWidget* w = f.open(WindowSlot::frmMBRBR);
        control<QComboBox>(w, "PhDisk")->setEditText("7");
        f.apply(w, f.dir / "backup.MBF", "Option1");
        QCOMPARE(f.messages.texts(),
                 std::vector<std::string>{
                     "Error opening source.\r\nClose some applications and try again."});
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Error);
        QVERIFY(!w->isVisible());
        QVERIFY(!std::filesystem::exists(f.dir / "backup.MBF"));
        QVERIFY(f.window->isVisible());
    }

    // The MBR window lists the disks as it loads: no disk at all gives an empty list; a disk that
    // cannot be opened for another reason ends the program with the fatal message, and no window
    // opens.
    void theDiskListingOfTheMbrWindow_data() {
        QTest::addColumn<bool>("denied");
        QTest::newRow("no disks") << false;
        QTest::newRow("a disk that cannot be opened") << true;
    }
    void theDiskListingOfTheMbrWindow() {
        QFETCH(bool, denied);
        // Refused only after the start-up, whose task list would end the program first.
        sectorama::test::ForwardingPlatform* refusing = nullptr;
        BootRecordFixture f(
            [denied](MachineBuilder& machine) {
                if (denied) machine.addDisk(0, 256);
            },
            sectorama::test::refusableLater(refusing));
        QVERIFY(f.messages.shown.empty());
        if (denied)
            refusing->fail(sectorama::test::FileCall::Read, R"(\\.\PHYSICALDRIVE0)", EACCES);
        QWidget* w = f.open(WindowSlot::frmMBRBR);
        if (!denied) {
            QVERIFY(w != nullptr && w->isVisible());
            QCOMPARE(control<QComboBox>(w, "PhDisk")->count(), 0);
            QVERIFY(f.messages.shown.empty());
            QCOMPARE(f.programEnds, 0);
            return;
        }
        QVERIFY(w == nullptr);
        QCOMPARE(f.messages.shown.size(), 1u);
        QVERIFY2(
            f.messages.shown[0].text.starts_with("Error getting physical drive information:\r\n"),
            f.messages.shown[0].text.c_str());
        QVERIFY(f.messages.shown[0].text.size() >
                std::string("Error getting physical drive information:\r\n").size());
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Error);
        QCOMPARE(f.programEnds, 1);
        QVERIFY(f.window->programEnded());
    }
};

QTEST_MAIN(BootRecordWindowsTest)
#include "boot_record_windows_test.moc"
