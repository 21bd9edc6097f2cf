// SPDX-License-Identifier: GPL-3.0-or-later
// The create panel's image file choice (Command2) and "Next >>" (Command7), which opens
// CreateImage.
#include <QLabel>
#include <QPushButton>

#include "fsanalysis/ui/create_panel_fixture.h"
#include "imaging/image_creation_plan.h"
#include "imaging/image_destination.h"
#include "support/throwing_platform.h"

using sectorama::MsgIcon;
using sectorama::test::MachineBuilder;
using sectorama::test::MainWindowFixture;
using sectorama::test::panelControl;
using sectorama::test::ThrowingPlatform;
using sectorama::ui::WindowSlot;

namespace {

// c: NTFS and d: FAT16 by their configured names, each with a root folder.
void namedVolumesMachine(MachineBuilder& machine) {
    // The volumes folder has to exist before the images are written into it, and drives/c and
    // drives/d become the root folders the two volumes are configured with.
    for (const char* sub : {"volumes", "drives/c", "drives/d"})
        std::filesystem::create_directories(machine.dir() / sub);
    for (const char* image : {"volumes/c.img", "volumes/d.img"}) {
        // Each image is 1 MiB of zero bytes with no real file system on it, so the kind comes only
        // from the configured fs entry, and c: gives the analysis nothing to count.
        std::ofstream(machine.dir() / image, std::ios::binary) << std::string(1 << 20, '\0');
    }
    // The image and root paths are relative to the machine folder that the directories above were
    // made in.
    machine.addImageVolume('c', "volumes/c.img",
                           {{"label", "SYSTEM"}, {"fs", "NTFS"}, {"root", "drives/c"}});
    machine.addImageVolume('d', "volumes/d.img",
                           {{"label", "DATA"}, {"fs", "FAT"}, {"root", "drives/d"}});
}

// The panel's Label11 shows the image file once it is accepted; the choice test expects it empty
// after a refusal or a cancel.
QString label11(const MainWindowFixture& f) {
    return panelControl<QLabel>(f, "Label11")->text();
}

}  // namespace

class CreateImageChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row sets the image kind, the dialog's answer and whether the panel takes it. A
    // truncated image on the FAT d: is refused, while a file beside the machine, on no configured
    // volume, is accepted.
    void theImageFileChoiceChecksWhereTheFileGoes_data() {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("answer");  // below the machine folder; empty cancels
        QTest::addColumn<bool>("accepted");
        QTest::newRow("truncated image on FAT d:") << false << "drives/d/x.RAWT" << false;
        QTest::newRow("complete image on NTFS c:") << true << "drives/c/x.RAWC" << true;
        QTest::newRow("truncated image beside the machine") << false << "x.RAWT" << true;
        QTest::newRow("cancelled") << false << "" << false;
    }
    void theImageFileChoiceChecksWhereTheFileGoes() {
        QFETCH(bool, complete);
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        MainWindowFixture f(namedVolumesMachine);
        f.click("Command16");
        // Clearing the messages here means that only what the file choice shows is counted below.
        f.messages.shown.clear();  // what the analysis of the empty c: said
        if (complete) sectorama::test::clickOption(f, "Option1");
        // An empty answer stays empty and stands for a cancelled dialog; any other answer is made
        // absolute under the fixture's folder.
        const std::string path = answer.isEmpty() ? "" : (f.dir / answer.toStdString()).string();
        sectorama::test::chooseImageFile(f, path);

        // One choice asks the dialog exactly once, and the filter follows the option: with Option1
        // clicked it is kCompleteFilter, otherwise kTruncatedFilter.
        QCOMPARE(f.dialogs.requests.size(), std::size_t(1));
        const sectorama::OpenFileRequest& asked = f.dialogs.requests.front();
        QCOMPARE(asked.title, std::string("Browse for Image File"));
        QCOMPARE(asked.filter,
                 std::string(complete ? sectorama::kCompleteFilter : sectorama::kTruncatedFilter));
        QCOMPARE(asked.filterIndex, 1);
        QCOMPARE(label11(f), accepted ? QString::fromStdString(path) : QString());
        // A refusal needs a path. In the cancelled row, accepted is false and the path is empty,
        // so refused is false and no message is expected.
        const bool refused = !accepted && !path.empty();
        QCOMPARE(f.messages.shown.size(), std::size_t(refused ? 1 : 0));
        if (refused) {
            const sectorama::test::ShownMessage& m = f.messages.shown.front();
            QCOMPARE(m.text, std::string(sectorama::kDestinationRefused));
            QCOMPARE(m.title, std::string("Select a different location"));
            QCOMPARE(m.icon, MsgIcon::Information);
        }
    }

    // Command7 with Label11 still empty only warns and leaves the CreateImage slot empty.
    void nextWithoutAFileWarnsAndOpensNothing() {
        MainWindowFixture f(namedVolumesMachine);
        f.click("Command16");
        f.messages.shown.clear();
        QTest::mouseClick(panelControl(f, "Command7"), Qt::LeftButton);
        QCOMPARE(f.messages.shown.size(), std::size_t(1));
        QCOMPARE(f.messages.shown.front().text, std::string("Please select an image file first! "));
        QCOMPARE(f.messages.shown.front().icon, MsgIcon::Warning);
        QVERIFY(f.window->windows().window(WindowSlot::CreateImage) == nullptr);
    }

    // The empty c: gives no sector count: the image would hold nothing and look like a success.
    void nextWithNothingToImageIsRefusedAndWritesNoFile() {
        MainWindowFixture f(namedVolumesMachine);
        f.click("Command16");
        const std::filesystem::path file = f.dir / "x.RAWT";
        sectorama::test::chooseImageFile(f, file.string());
        QCOMPARE(label11(f), QString::fromStdString(file.string()));
        f.messages.shown.clear();
        QTest::mouseClick(panelControl(f, "Command7"), Qt::LeftButton);
        // The refusal is the only message, so no other check or warning comes before it.
        QCOMPARE(f.messages.texts(), std::vector<std::string>{sectorama::kNothingToImage});
        QCOMPARE(f.messages.shown.front().icon, MsgIcon::Warning);
        QVERIFY(f.window->windows().window(WindowSlot::CreateImage) == nullptr);
        // The refusal comes before the image file is created, so nothing is left at the chosen
        // path.
        QVERIFY(!std::filesystem::exists(file));
    }

    // No handle of the main window outlives its handler, so none stands in the way of the run's
    // lock.
    void nextLeavesNothingOpenAndShowsCreateImage() {
        // This machine is built with madeVolumesMachine, so the test is skipped and names whatever
        // missingVolumeTools reports as absent.
        if (const std::string missing = sectorama::test::missingVolumeTools(); !missing.empty()) {
            QSKIP(missing.c_str());
        }
        // The factory wraps the fixture's platform in a ThrowingPlatform, which is what makes the
        // static_cast below valid.
        MainWindowFixture f(sectorama::test::madeVolumesMachine, true,
                            [](std::unique_ptr<sectorama::Platform> inner) {
                                return std::make_unique<ThrowingPlatform>(std::move(inner));
                            });
        const auto& counting = static_cast<const ThrowingPlatform&>(*f.platform);
        f.click("Command16");
        sectorama::test::chooseImageFile(f, (f.dir / "x.RAWT").string());
        QTest::mouseClick(panelControl(f, "Command7"), Qt::LeftButton);

        // Zero open handles after Command7 shows that the panel's handlers released every device
        // they opened.
        QCOMPARE(counting.openHandles(), 0);
        QWidget* w = f.window->windows().window(WindowSlot::CreateImage);
        QVERIFY(w != nullptr);
        QVERIFY(w->isVisible());
        QCOMPARE(w->objectName(), QString("CreateImage"));
        QCOMPARE(w->windowTitle(), QString("Create Image File"));
        // The window has a fixed size, is not modal, and leaves the main window enabled and
        // without messages.
        QCOMPARE(w->size(), QSize(467, 285));
        QCOMPARE(w->findChild<QPushButton*>("Command2")->text(), QString("&Create Image File"));
        QCOMPARE(w->findChild<QPushButton*>("Command4")->text(), QString("&Abort"));
        QCOMPARE(w->findChild<QPushButton*>("Command3")->text(), QString("&Exit"));
        QVERIFY(!w->isModal());
        QVERIFY(f.window->isEnabled());
        QVERIFY(f.messages.shown.empty());
    }
};

// QTEST_MAIN runs every private slot as a test, and each _data slot supplies the rows for the test
// of the same name.
QTEST_MAIN(CreateImageChoiceTest)
#include "create_image_choice_test.moc"
