// SPDX-License-Identifier: GPL-3.0-or-later
// The message box and file dialog services as the user meets them.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "shell/ui/qt_file_dialogs.h"
#include "shell/ui/qt_messages.h"
#include "support/temp_dir.h"

using sectorama::MsgAnswer;
using sectorama::MsgButtons;
using sectorama::MsgIcon;

namespace {

// Runs `answer` on the modal window once it is up.
void whenModalOpens(std::function<void(QWidget*)> answer) {
    // A zero-delay single shot runs only once an event loop turns; the first loop to turn is the
    // modal's own, inside the call under test, so the answer finds the window already active.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        // On failure QVERIFY returns only from this lambda, so the answer is skipped and the test
        // records the failure.
        QVERIFY(modal != nullptr);
        answer(modal);
    });
}

}  // namespace

class ServicesTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives the raw icon value passed as MsgIcon, the title passed, whether OK/Cancel is
    // asked, and the QMessageBox icon and window title the box must show.
    void messagesShowTheBoxAsAsked_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("okCancel");
        QTest::addColumn<int>("boxIcon");
        QTest::addColumn<QString>("shownTitle");
        // In both rows with an empty title, the box shows "Sectorama" as its title.
        QTest::newRow("error, no title")
            << 16 << "" << false << int(QMessageBox::Critical) << "Sectorama";
        QTest::newRow("warning, OK/Cancel")
            << 48 << "Warning!" << true << int(QMessageBox::Warning) << "Warning!";
        QTest::newRow("information")
            << 64 << "Select a different location" << false << int(QMessageBox::Information)
            << "Select a different location";
        QTest::newRow("no icon") << 0 << "" << false << int(QMessageBox::NoIcon) << "Sectorama";
    }
    void messagesShowTheBoxAsAsked() {
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(bool, okCancel);
        QFETCH(int, boxIcon);
        QFETCH(QString, shownTitle);
        sectorama::ui::QtMessages messages;
        QMessageBox::StandardButtons buttons;
        // The lambda captures by reference and runs before show returns, so buttons is filled in
        // before it is compared below.
        whenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            QCOMPARE(int(box->icon()), boxIcon);
            QCOMPARE(box->windowTitle(), shownTitle);
            // The text is passed with "\r\n" and must come back with a bare "\n", keeping its two
            // trailing spaces.
            QCOMPARE(box->text(),
                     QString("Error opening the drive.\nClose some applications and try again.  "));
            buttons = box->standardButtons();
            // Every row clicks OK, so every row expects MsgAnswer::Ok whichever buttons it asked
            // for.
            box->button(QMessageBox::Ok)->click();
        });
        const MsgAnswer answer = messages.show(
            "Error opening the drive.\r\nClose some applications and try again.  ", MsgIcon(icon),
            title.toStdString(), okCancel ? MsgButtons::OkCancel : MsgButtons::Ok);
        QCOMPARE(answer, MsgAnswer::Ok);
        // The single-button branch is wrapped in StandardButtons so that both arms of the
        // conditional have the same flags type.
        QCOMPARE(buttons, okCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                   : QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void cancelAnswersCancel() {
        sectorama::ui::QtMessages messages;
        whenModalOpens([](QWidget* modal) {
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Cancel)->click();
        });
        // A Cancel click on an OK/Cancel warning makes show return MsgAnswer::Cancel.
        QCOMPARE(messages.show("Press OK to continue anyway.", MsgIcon::Warning, "Warning!",
                               MsgButtons::OkCancel),
                 MsgAnswer::Cancel);
    }

    // A question before a write that may leave something unusable: Enter answers Cancel.
    void aCautiousQuestionHasCancelAsItsDefault() {
        sectorama::ui::QtMessages messages;
        QMessageBox::StandardButtons buttons;
        bool cancelIsDefault = false;
        whenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            buttons = box->standardButtons();
            // This is read before Return is pressed, because pressing Return closes the box.
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            // Return presses the default button, so the answer checked below shows which button is
            // the default.
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The empty title {} takes the same path as the empty titles in the table above.
        QCOMPARE(messages.show("Press OK to write it anyway.", MsgIcon::Warning, {},
                               MsgButtons::OkCancelDefaultCancel),
                 MsgAnswer::Cancel);
        QVERIFY(cancelIsDefault);
        QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }

    void theOpenDialogOffersTheFiltersAndReturnsTheTypedPath() {
        sectorama::test::TempDir dir;
        sectorama::ui::QtFileDialogs dialogs;
        // The typed path lies in a fresh temporary directory and is never created.
        const QString typed = QString::fromStdString((dir / "new.RAWT").string());
        QStringList filters;
        QString selected;
        QString title;
        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            title = dialog->windowTitle();
            // These are read inside the dialog because it no longer exists once openFile returns.
            filters = dialog->nameFilters();
            selected = dialog->selectedNameFilter();
            dialog->selectFile(typed);                // a file that does not exist yet
            static_cast<QDialog*>(dialog)->accept();  // the Open button
        });
        // The filter text alternates label and pattern, separated by "|"; only the labels become
        // name filters, and index 2 picks the second pair, so "RAW Image Truncated (*.RAWT)" is
        // preselected.
        const std::string path = dialogs.openFile(
            {"Browse for Image File",
             "RAW Image Complete (*.RAWC)|*.RAWC|RAW Image Truncated (*.RAWT)|*.RAWT", 2});
        QCOMPARE(title, QString("Browse for Image File"));
        QCOMPARE(filters,
                 QStringList({"RAW Image Complete (*.RAWC)", "RAW Image Truncated (*.RAWT)"}));
        QCOMPARE(selected, QString("RAW Image Truncated (*.RAWT)"));
        // The result is the typed path exactly, even though no such file exists.
        QCOMPARE(QString::fromStdString(path), typed);
    }

    void aCancelledDialogGivesEmptyText() {
        sectorama::ui::QtFileDialogs dialogs;
        // Rejecting the dialog stands for the user's Cancel.
        whenModalOpens([](QWidget* modal) { qobject_cast<QFileDialog*>(modal)->reject(); });
        // A single label and pattern pair with index 1; the cancelled dialog yields an empty
        // string.
        QCOMPARE(dialogs.openFile({"Browse", "RAW Image MBR Backup File (*.MBF)|*.MBF", 1}),
                 std::string());
    }
};

// QTEST_MAIN builds the QApplication that the modal windows need.
QTEST_MAIN(ServicesTest)
#include "services_test.moc"
