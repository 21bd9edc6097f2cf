// SPDX-License-Identifier: GPL-3.0-or-later
// The restore panel's wiring: the destination and image choices show their kinds and sizes, the
// check decides "Next >>", and "Next >>" warns outside safe mode before RestoreImage opens.
#include "imaging/ui/restore_machine.h"

using sectorama::MsgAnswer;
using sectorama::MsgButtons;
using sectorama::MsgIcon;
using sectorama::test::BootKind;
using sectorama::test::RestoreFixture;
using sectorama::ui::WindowSlot;

// These declarations let BootKind and MsgAnswer serve as QTest data columns, read back with
// QFETCH.
Q_DECLARE_METATYPE(BootKind)
Q_DECLARE_METATYPE(MsgAnswer)

class RestorePanelTest : public QObject {
    Q_OBJECT

  private slots:
    // The size column is the sector count that the destination's boot sector states in
    // kDestinations, not the 512 sectors the volume really has.
    void aDestinationShowsItsKindAndSize_data() {
        QTest::addColumn<QString>("drives");  // chosen in this order
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("size");
        QTest::newRow("NTFS") << "d"
                              << "NTFS"
                              << "1000";
        QTest::newRow("FAT32") << "f"
                               << "FAT32"
                               << "300";
        QTest::newRow("FAT16 shown as FAT") << "g"
                                            << "FAT"
                                            << "300";
        // Choosing d: and then c:, whose boot sector holds no file system, leaves d:'s NTFS and
        // 1000 in the fields.
        QTest::newRow("no file system keeps the fields") << "dc"
                                                         << "NTFS"
                                                         << "1000";
    }
    // No image is chosen in any row, so "Next >>" stays disabled and no check message appears for
    // a destination alone.
    void aDestinationShowsItsKindAndSize() {
        QFETCH(QString, drives);
        QFETCH(QString, kind);
        QFETCH(QString, size);
        RestoreFixture f;
        for (QChar letter : drives) f.chooseDestination(letter.toLatin1());
        QCOMPARE(f.shownText("lblbewaar"), kind);
        QCOMPARE(f.shownText("txtbewaar"), size);
        QVERIFY(f.messages.shown.empty());
        QVERIFY(!f.nextEnabled());
    }

    // The image states FAT32 with 300 sectors but holds only 70 sectors, so the fields show the
    // stated 300 while fileBytes keeps the file's real 70 * 512 = 35840 bytes.
    void anImageShowsItsPathKindAndSize() {
        RestoreFixture f;
        const std::string image = f.makeImage("c.RAWT", BootKind::Fat32, 300, 70);
        f.chooseImage(image);
        QCOMPARE(f.dialogs.requests.size(), 1u);
        QCOMPARE(f.dialogs.requests[0].title, std::string("Browse for Image File"));
        QCOMPARE(
            f.dialogs.requests[0].filter,
            std::string("RAW Image Complete (*.RAWC)|*.RAWC|RAW Image Truncated (*.RAWT)|*.RAWT"));
        // The dialog is expected to open with its first filter, the complete image, selected.
        QCOMPARE(f.dialogs.requests[0].filterIndex, 1);
        QCOMPARE(f.shownText("Label29"), QString::fromStdString(image));
        QCOMPARE(f.shownText("fslblrest"), QString("FAT32"));
        QCOMPARE(f.shownText("FSSizeImg"), QString("300"));
        QCOMPARE(f.window->restorePanel.choice.plan.image.fileBytes, uint64_t{70 * 512});
        // Chosen before any destination: the kinds differ.
        QCOMPARE(f.messages.texts(), std::vector<std::string>{"No FS match!"});
    }

    // From a passing pair, an image that does not fit disables "Next >>" with its message.
    void theCheckDecidesNext_data() {
        // The destination column picks a volume from kDestinations, and the image gets the kind
        // and stated size of its row.
        QTest::addColumn<char>("destination");
        QTest::addColumn<BootKind>("kind");
        QTest::addColumn<int>("statedSectors");
        QTest::addColumn<QString>("message");
        // NTFS may go onto an equal or larger NTFS: 200 onto d:'s 1000 passes, but 201 onto e:'s
        // 200 fails.
        QTest::newRow("NTFS onto a larger NTFS") << 'd' << BootKind::Ntfs << 200 << "";
        QTest::newRow("NTFS onto a smaller NTFS")
            << 'e' << BootKind::Ntfs << 201 << "Destination not equal or larger!";
        // FAT32 and FAT need equal sizes: 299 onto f:'s 300 fails with "Destination not equal!".
        QTest::newRow("FAT32 onto an equal FAT32") << 'f' << BootKind::Fat32 << 300 << "";
        QTest::newRow("FAT32 onto a larger FAT32")
            << 'f' << BootKind::Fat32 << 299 << "Destination not equal!";
        QTest::newRow("FAT onto an equal FAT") << 'g' << BootKind::Fat16 << 300 << "";
        // FAT32 onto g:, whose boot sector states FAT16, differs in kind.
        QTest::newRow("FAT32 onto FAT") << 'g' << BootKind::Fat32 << 300 << "No FS match!";
    }
    void theCheckDecidesNext() {
        QFETCH(char, destination);
        QFETCH(BootKind, kind);
        QFETCH(int, statedSectors);
        QFETCH(QString, message);
        RestoreFixture f;
        f.chooseDestination(destination);
        const auto& fitting = sectorama::test::destinationOf(destination);
        // The first image copies the destination's own kind and stated size, so this pair always
        // passes.
        f.chooseImage(f.makeImage("fits.RAWC", fitting.kind, fitting.statedSectors, 64));
        QVERIFY(f.messages.shown.empty());
        QVERIFY(f.nextEnabled());

        // A second file name makes this a fresh image that replaces the passing one.
        f.chooseImage(f.makeImage("tried.RAWC", kind, static_cast<uint64_t>(statedSectors), 64));
        // "Next >>" is enabled exactly when the row expects no message.
        QCOMPARE(f.nextEnabled(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(f.messages.shown.empty());
        } else {
            QCOMPARE(f.messages.texts(), std::vector<std::string>{message.toStdString()});
            QCOMPARE(f.messages.shown[0].icon, MsgIcon::Error);
        }
    }

    // Each choice writes its kind and size before the check's box appears over them.
    void theChecksMessageShowsOverTheFieldsItJudged() {
        RestoreFixture f;
        QStringList seen;
        // The hook runs while each box is shown and records the five fields at that moment, so the
        // test sees their state under the box.
        f.messages.onShow = [&](const sectorama::test::ShownMessage&) {
            for (const char* field :
                 {"lblbewaar", "txtbewaar", "Label29", "fslblrest", "FSSizeImg"}) {
                seen << f.shownText(field);
            }
        };
        const std::string image = f.makeImage("c.RAWT", BootKind::Fat32, 300, 70);
        f.chooseImage(image);
        // No destination has been chosen yet, so its two fields are still empty while the image's
        // three are filled.
        QCOMPARE(seen, (QStringList{"", "", QString::fromStdString(image), "FAT32", "300"}));
        seen.clear();
        f.chooseDestination('e');
        // e: states NTFS with 200 sectors, which does not match the FAT32 image, so the second
        // choice repeats "No FS match!".
        QCOMPARE(seen, (QStringList{"NTFS", "200", QString::fromStdString(image), "FAT32", "300"}));
        QCOMPARE(f.messages.texts(), (std::vector<std::string>{"No FS match!", "No FS match!"}));
    }

    void nextOutsideSafeModeWarnsFirst_data() {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("Cancel") << MsgAnswer::Cancel;
        QTest::newRow("OK") << MsgAnswer::Ok;
    }
    void nextOutsideSafeModeWarnsFirst() {
        QFETCH(MsgAnswer, answer);
        RestoreFixture f;
        f.chooseDestination('e');
        f.chooseImage(f.makeImage("e.RAWC", BootKind::Ntfs, 200, 64));
        // The queued answer is taken by the safe-mode warning that the click brings up.
        f.messages.answers.push_back(answer);
        f.click("Command24");
        QCOMPARE(f.messages.shown.size(), 1u);
        const auto& warning = f.messages.shown[0];
        QCOMPARE(warning.text, std::string("It is advised to perform this restore in safe mode,\r\n"
                                           "continueing may lead to undesired results!\r\n\r\n"
                                           "Press OK to continue anyway."));
        QCOMPARE(warning.title, std::string("Warning!"));
        QCOMPARE(warning.icon, MsgIcon::Warning);
        QCOMPARE(warning.buttons, MsgButtons::OkCancel);
        QWidget* restore = f.window->windows().window(WindowSlot::RestoreImage);
        // On Cancel no window opens and the panel keeps its image and its enabled "Next >>"; on OK
        // RestoreImage opens alongside the main window.
        if (answer == MsgAnswer::Cancel) {
            QVERIFY(restore == nullptr);
            QCOMPARE(f.shownText("Label29"), QString::fromStdString((f.dir / "e.RAWC").string()));
            QVERIFY(f.nextEnabled());
        } else {
            QVERIFY(restore != nullptr);
            QVERIFY(restore->isVisible());
            QCOMPARE(restore->windowTitle(), QString("Restore Image File"));
            QVERIFY(f.window->isVisible());  // not blocked, not hidden
        }
    }

    void nextInSafeModeOpensWithoutAWarning() {
        // Passing true sets the machine's safe_mode key to yes, which skips the warning.
        RestoreFixture f(true);
        f.chooseDestination('e');
        f.chooseImage(f.makeImage("e.RAWC", BootKind::Ntfs, 200, 64));
        f.click("Command24");
        QVERIFY(f.messages.shown.empty());
        QWidget* restore = f.window->windows().window(WindowSlot::RestoreImage);
        QVERIFY(restore != nullptr);
        QVERIFY(restore->isVisible());
    }
};

QTEST_MAIN(RestorePanelTest)
#include "restore_panel_test.moc"
