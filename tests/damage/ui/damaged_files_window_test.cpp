// SPDX-License-Identifier: GPL-3.0-or-later
// The "Damaged files" window: its rows, sorting by the number of unreadable bytes, the remarks,
// and saving as CSV or text without replacing a file that exists.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "damage/ui/damaged_files_window.h"
#include "platform/platform_factory.h"
#include "support/machine_builder.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

using sectorama::DamagedFile;
using sectorama::DamagedPart;
using sectorama::VolumeDamage;

namespace {

// Builds a damaged file whose unreadable bytes form one range, from offset 0 and `bytes` long, so
// its total and its offsets agree.
DamagedFile damaged(const std::string& path, DamagedPart part, int64_t bytes) {
    DamagedFile file;
    file.path = path;
    file.part = part;
    file.unreadableBytes = bytes;
    file.offsets = {{0, bytes}};
    return file;
}

// Three files on one FAT32 volume, listed out of byte order (512, 65536, 4096) so that sorting has
// work to do. There is also one structure remark of 512 unreadable bytes, from which the window
// builds its remark line.
std::vector<VolumeDamage> sample() {
    sectorama::DamageReport report;
    report.kind = sectorama::VolumeKind::Fat32;
    report.files = {damaged("/A/small.txt", DamagedPart::Data, 512),
                    damaged("/B/big.bin", DamagedPart::Data, 65536),
                    damaged("/C/mid.doc", DamagedPart::Entry, 4096)};
    report.structures = {{"FAT", 512, "The second FAT copy was read instead."}};
    return {{"c:", report}};
}

// Collects the text of every row in one column, in the table's current row order, so that a sort
// can be checked as a plain list.
QStringList column(const QTableWidget* table, int col) {
    QStringList values;
    for (int r = 0; r < table->rowCount(); ++r) values << table->item(r, col)->text();
    return values;
}

}  // namespace

class DamagedFilesWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void theRowsSortByTheirBytesAsNumbers() {
        sectorama::test::TempDir dir;
        auto platform = sectorama::choosePlatform(std::nullopt).platform;
        sectorama::test::ScriptedMessages messages;
        sectorama::test::ScriptedFileDialogs dialogs;
        sectorama::ui::DamagedFilesWindow window(nullptr, *platform, messages, dialogs, sample());
        QCOMPARE(window.objectName(), QString("frmDamaged"));
        QCOMPARE(window.lblSummary->text(), QString("Damaged files: 3"));
        auto* table = window.findChild<QTableWidget*>("tblDamaged");
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 3);
        // Column 2 holds the unreadable bytes.
        table->sortItems(2, Qt::AscendingOrder);
        // 512 < 4096 < 65536, which text order would not give.
        QCOMPARE(column(table, 2), (QStringList{"512", "4096", "65536"}));
        // The part column moves with its rows: after the sort, mid.doc, at 4096 bytes, sits in the
        // middle as the directory entry.
        QCOMPARE(column(table, 3), (QStringList{"data", "directory entry", "data"}));
        QCOMPARE(window.findChild<QListWidget*>("lstRemarks")->item(0)->text(),
                 QString("c: FAT: 512 unreadable bytes. The second FAT copy was read instead."));
    }

    void saveWritesCsvOrTextAndNeverReplacesAFile() {
        sectorama::test::TempDir dir;
        auto platform = sectorama::choosePlatform(std::nullopt).platform;
        sectorama::test::ScriptedMessages messages;
        sectorama::test::ScriptedFileDialogs dialogs;
        sectorama::ui::DamagedFilesWindow window(nullptr, *platform, messages, dialogs, sample());
        const std::string csv = (dir / "lost.csv").string();
        const std::string text = (dir / "lost.txt").string();
        // The scripted dialog gives these names in order. The first click saves as CSV and the
        // second as text. The third picks the CSV name again. The fourth click finds no answer
        // left and is treated as a cancel.
        dialogs.answers = {csv, text, csv};
        auto* save = window.findChild<QPushButton*>("cmdSave");
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        // The CSV file starts with its header row, and the text file starts with the same summary
        // the window's label shows.
        QVERIFY(sectorama::test::readText(csv).starts_with("Volume,Path,Unreadable bytes"));
        QVERIFY(sectorama::test::readText(text).starts_with("Damaged files: 3\n"));
        QVERIFY(messages.shown.empty());
        // A second save onto the same name says so and leaves the first file as it was.
        const std::string before = sectorama::test::readText(csv);
        QTest::mouseClick(save, Qt::LeftButton);
        // Exactly one message, for the refused create.
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QVERIFY(messages.texts()[0].starts_with("Could not create " + csv));
        QCOMPARE(sectorama::test::readText(csv), before);
        // A cancelled dialog writes nothing.
        QTest::mouseClick(save, Qt::LeftButton);
        // The count is still one, so a cancel shows no message and writes no file.
        QCOMPARE(messages.shown.size(), std::size_t{1});
    }
};

QTEST_MAIN(DamagedFilesWindowTest)
#include "damaged_files_window_test.moc"
