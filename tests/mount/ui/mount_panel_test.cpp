// SPDX-License-Identifier: GPL-3.0-or-later
// The mount panel's wiring: the image choice shows its file system or refuses a truncated NTFS
// image, Mount and Unmount run the tool (and start the explorer when asked) with argument vectors,
// which a virtual machine writes to events.log, read/write only when its box is checked, the
// tool's refusal shown in a message box, and Mount refuses an image it never opened.
#include <QCheckBox>
#include <QTreeWidget>

#include "fsanalysis/ui/fs_details_window.h"
#include "mount/mount_commands.h"
#include "platform/common/shell_quote.h"
#include "shell/ui/main_window_fixture.h"
#include "support/boot_sectors.h"

using sectorama::MsgIcon;
using sectorama::test::BootKind;
using sectorama::test::MainWindowFixture;
using sectorama::ui::WindowSlot;

Q_DECLARE_METATYPE(BootKind)

namespace {

class MountFixture : public MainWindowFixture {
  public:
    explicit MountFixture(const PlatformWrap& wrap = {})
        : MainWindowFixture(sectorama::test::twoDiskMachine, true, wrap) {
        click("Command21");
    }

    // An image file whose first sector is a boot sector of the kind, `bytes` long (sparse).
    std::string makeImage(const std::string& name, BootKind kind, uint64_t bytes = 64 * 512) {
        const std::filesystem::path file = dir / name;
        std::filesystem::create_directories(file.parent_path());
        { std::ofstream create(file, std::ios::binary); }
        sectorama::test::writeAt(file, 0, sectorama::test::bootSector(kind, 2048));
        std::filesystem::resize_file(file, bytes);
        return file.string();
    }

    void chooseImage(const std::string& path) {
        dialogs.answers.push_back(path);
        click("Command9");
    }

    bool mountEnabled() const { return find<QAbstractButton>("Command10")->isEnabled(); }
    bool detailsEnabled() const { return find<QAbstractButton>("Command13")->isEnabled(); }
    void setText(const char* list, const QString& text) const {
        find<QComboBox>(list)->setEditText(text);
    }
};

}  // namespace

class MountPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void theChoiceShowsTheFileSystemOrRefuses_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<BootKind>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        QTest::newRow("complete NTFS") << "sys.RAWC" << BootKind::Ntfs << "NTFS" << false;
        QTest::newRow("truncated NTFS") << "sys.RAWT" << BootKind::Ntfs << "NTFS" << true;
        // The test of the name is exact: the same content named in lower case is accepted.
        QTest::newRow("truncated NTFS in lower case")
            << "sys.rawt" << BootKind::Ntfs << "NTFS" << false;
        QTest::newRow("truncated FAT32") << "data.RAWT" << BootKind::Fat32 << "FAT32" << false;
        QTest::newRow("FAT16") << "old.RAWC" << BootKind::Fat16 << "FAT16" << false;
    }
    void theChoiceShowsTheFileSystemOrRefuses() {
        QFETCH(QString, name);
        QFETCH(BootKind, kind);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        MountFixture f;
        QVERIFY(!f.mountEnabled());
        QVERIFY(!f.detailsEnabled());
        const std::string image = f.makeImage(name.toStdString(), kind);
        f.chooseImage(image);
        QCOMPARE(f.dialogs.requests.size(), 1u);
        QCOMPARE(
            f.dialogs.requests[0].filter,
            std::string("RAW Image Complete (*.RAWC)|*.RAWC|RAW Image Truncated (*.RAWT)|*.RAWT"));
        QCOMPARE(f.shownText("Label23"), QString::fromStdString(image));
        QCOMPARE(f.shownText("lblFSImage"), shown);
        QCOMPARE(f.mountEnabled(), !refused);
        QCOMPARE(f.detailsEnabled(), !refused);
        if (refused) {
            QCOMPARE(f.messages.texts(),
                     std::vector<std::string>{"You can't mount a truncated\r\nNTFS image file!"});
            QCOMPARE(f.messages.shown[0].icon, MsgIcon::Error);
            f.click("Command10");
            QVERIFY(f.events().empty());
        } else {
            QVERIFY(f.messages.shown.empty());
        }
    }

    // The examples' sizes; a path with blanks reaches the tool as one argument.
    void mountStartsTheToolAndTheExplorerOnlyWhenAsked_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qulonglong>("bytes");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("view");
        QTest::addColumn<QString>("size");
        QTest::newRow("2048.5 MiB, with the explorer")
            << "sys.RAWC" << qulonglong(2148007936) << "0"
            << "x:" << true << "2148M";
        QTest::newRow("1000 MiB, without the explorer")
            << "my images/disk one.RAWC" << qulonglong(1048576000) << "3"
            << "q:" << false << "1100M";
        QTest::newRow("5 GiB truncated FAT32, with the explorer")
            << "big.RAWT" << qulonglong(5368709120) << "9"
            << "z:" << true << "5220M";
    }
    void mountStartsTheToolAndTheExplorerOnlyWhenAsked() {
        QFETCH(QString, name);
        QFETCH(qulonglong, bytes);
        QFETCH(QString, device);
        QFETCH(QString, letter);
        QFETCH(bool, view);
        QFETCH(QString, size);
        MountFixture f;
        const std::string image = f.makeImage(name.toStdString(), BootKind::Fat32, bytes);
        f.chooseImage(image);
        f.setText("Combo3", device);
        f.setText("Combo1", letter);
        f.find<QCheckBox>("Check2")->setChecked(view);
        f.click("Command10");
        std::string expected = "run filedisk /mount " + device.toStdString() + " " +
                               sectorama::shellQuote(image) + " " + size.toStdString() + " " +
                               letter.toStdString() + "\n";
        if (view) expected += "start explorer " + letter.toStdString() + "\n";
        QCOMPARE(f.events(), expected);
        QVERIFY(f.messages.shown.empty());
    }

    // Read-only unless the box says otherwise; with a checksum beside the image, read/write is
    // warned about first. Every entry of the panel starts read-only again.
    void readWriteOnlyWhenItsBoxIsChecked() {
        MountFixture f;
        auto* box = f.find<QCheckBox>("chkReadWrite");
        QVERIFY(!box->isChecked());
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QString("Mount read/write (writes change the image file)"));
        const std::string image = f.makeImage("sys.RAWC", BootKind::Fat32);
        std::ofstream(image + ".sha256") << "digest";
        f.chooseImage(image);
        f.find<QCheckBox>("Check2")->setChecked(false);
        f.click("Command10");
        QVERIFY(f.messages.shown.empty());
        box->setChecked(true);
        f.messages.answers = {sectorama::MsgAnswer::Cancel, sectorama::MsgAnswer::Ok};
        f.click("Command10");
        f.click("Command10");
        QCOMPARE(f.messages.shown.size(), 2u);
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Warning);
        const std::string command =
            "run filedisk /mount 0 " + sectorama::shellQuote(image) + " 100M x:";
        QCOMPARE(f.events(), command + "\n" + command + " --read-write\n");

        f.click("Command12");
        f.click("Command21");
        QVERIFY(!f.find<QCheckBox>("chkReadWrite")->isChecked());
    }

    // The tool runs to its end and what it says when it refuses is shown; the explorer is not
    // started on a letter that was not mounted.
    void theToolsRefusalIsShown_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("mount") << "Command10";
        QTest::newRow("unmount") << "Command11";
    }
    void theToolsRefusalIsShown() {
        QFETCH(QString, button);
        std::vector<std::vector<std::string>> ran;
        MountFixture f([&ran](std::unique_ptr<sectorama::Platform> inner) {
            auto platform =
                std::make_unique<sectorama::test::OwningForwardingPlatform>(std::move(inner));
            platform->onRunProgram = [&ran](const std::string& program,
                                            const std::vector<std::string>& args) {
                ran.push_back(args);
                ran.back().insert(ran.back().begin(), program);
                return sectorama::ProgramOutcome{1, "filedisk: refused for a reason\n"};
            };
            return platform;
        });
        f.chooseImage(f.makeImage("sys.RAWC", BootKind::Fat32));
        f.click(button.toStdString().c_str());
        QCOMPARE(ran.size(), 1u);
        QCOMPARE(ran[0][1], std::string(button == "Command10" ? "/mount" : "/umount"));
        QCOMPARE(f.messages.texts(), std::vector<std::string>{"filedisk: refused for a reason"});
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Error);
        QVERIFY(f.events().empty());
    }

    void unmountStartsTheToolForTheLetterGiven() {
        MountFixture f;
        f.setText("Combo2", "k:");
        f.click("Command11");
        QCOMPARE(f.events(), std::string("run filedisk /umount k:\n"));
    }

    // No image was opened: a cancelled dialog, or a panel entered afresh after a choice.
    void mountWithoutAnOpenedImageWarnsAndStartsNothing_data() {
        QTest::addColumn<bool>("choseFirst");
        QTest::newRow("dialog cancelled") << false;
        QTest::newRow("panel entered again") << true;
    }
    void mountWithoutAnOpenedImageWarnsAndStartsNothing() {
        QFETCH(bool, choseFirst);
        MountFixture f;
        if (choseFirst) {
            f.chooseImage(f.makeImage("sys.RAWC", BootKind::Ntfs));
            f.click("Command12");
            f.click("Command21");
            QVERIFY(f.shownText("Label23").isEmpty());
        } else {
            f.chooseImage("");
        }
        QVERIFY(f.mountEnabled());
        f.click("Command10");
        QCOMPARE(f.messages.texts(), std::vector<std::string>{sectorama::kNoImageToMount});
        QCOMPARE(f.messages.shown[0].icon, MsgIcon::Warning);
        QVERIFY(f.events().empty());
    }

    void detailsShowTheImagesBootSector() {
        MountFixture f;
        const std::string image = f.makeImage("sys.RAWC", BootKind::Ntfs);
        f.chooseImage(image);
        f.click("Command13");
        QWidget* details = f.window->windows().window(WindowSlot::FSDetails);
        QVERIFY(details != nullptr);
        QVERIFY(details->isVisible());
        QCOMPARE(details->windowTitle(),
                 QString::fromStdString("File System Details Image file " + image));
        auto* list = details->findChild<QTreeWidget*>("lvInfo");
        QVERIFY(list->topLevelItemCount() > 0);
        QCOMPARE(list->topLevelItem(0)->text(1).trimmed(), QString("NTFS"));

        // A later choice shows its own sector in the open window.
        f.chooseImage(f.makeImage("data.RAWC", BootKind::Fat32));
        QCOMPARE(list->topLevelItem(0)->text(1).trimmed(), QString("MSDOS5.0"));
    }

    // After an NTFS image, one whose first sector is no known file system and one that cannot be
    // opened: the label is empty and Mount cannot be clicked.
    void aChoiceThatFindsNothingEmptiesTheLabelAndDisablesMount_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("no known file system") << true;
        QTest::newRow("cannot be opened") << false;
    }
    void aChoiceThatFindsNothingEmptiesTheLabelAndDisablesMount() {
        QFETCH(bool, opens);
        MountFixture f;
        f.chooseImage(f.makeImage("sys.RAWC", BootKind::Ntfs));
        QCOMPARE(f.shownText("lblFSImage"), QString("NTFS"));
        const std::string next =
            opens ? f.makeImage("junk.RAWC", BootKind::Junk) : (f.dir / "gone.RAWC").string();
        f.chooseImage(next);
        QCOMPARE(f.shownText("Label23"), QString::fromStdString(next));
        QCOMPARE(f.shownText("lblFSImage"), QString());
        QVERIFY(!f.mountEnabled());
        QCOMPARE(f.detailsEnabled(), opens);
        QCOMPARE(f.messages.texts(),
                 opens ? std::vector<std::string>{}
                       : std::vector<std::string>{
                             "Error opening the FILE.\r\nClose some applications and try again."});
        f.click("Command10");
        QVERIFY(f.events().empty());
    }
};

QTEST_MAIN(MountPanelTest)
#include "mount_panel_test.moc"
