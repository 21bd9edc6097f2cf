// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn frame on real windows: element places, outline, caption, dragging, always on top.
#include <QLabel>
#include <QPointer>

#include "shell/ui/main_window_fixture.h"
#include "shell/ui/skinned_frame.h"
#include "shell/ui/test_windows.h"

using sectorama::test::MainWindowFixture;
using sectorama::test::RecordingToolWindow;

namespace {

// The search covers only direct children; a missing element gives an empty QRect, so the
// comparison fails visibly instead of dereferencing null.
QRect geometryOf(const QWidget& window, const char* name) {
    const QWidget* element = window.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    return element ? element->geometry() : QRect();
}

}  // namespace

class SkinnedFrameTest : public QObject {
    Q_OBJECT

  private slots:
    void theMainWindowWearsTheMainFrame() {
        MainWindowFixture f;
        QWidget& w = *f.window;
        // Main window size 527x453: the three 13x13 title buttons sit at y 8, 17 pixels apart
        // (471, 488, 505), and the close button ends at 518, 9 pixels short of the right edge.
        QCOMPARE(w.size(), QSize(527, 453));
        QCOMPARE(geometryOf(w, "imgTitleHelp"), QRect(471, 8, 13, 13));
        QCOMPARE(geometryOf(w, "imgTitleMinimize"), QRect(488, 8, 13, 13));
        QCOMPARE(geometryOf(w, "imgTitleClose"), QRect(505, 8, 13, 13));
        // The main title strip runs from x 19 to the window's right edge: 19 + 508 = 527.
        QCOMPARE(geometryOf(w, "imgTitleMain"), QRect(19, 0, 508, 30));
        // The bottom-right piece of 19x30 ends exactly at the corner: 508 + 19 = 527 and 423 + 30
        // = 453.
        QCOMPARE(geometryOf(w, "imgWindowBottomRight"), QRect(508, 423, 19, 30));
        QCOMPARE(geometryOf(w, "lblTitle").topLeft(), QPoint(16, 7));
        // The title label is sized to its own size hint, so a longer title widens it.
        QCOMPARE(geometryOf(w, "lblTitle").size(), w.findChild<QLabel*>("lblTitle")->sizeHint());
        QCOMPARE(w.palette().color(QPalette::Window), QColor(207, 207, 207));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // The main window keeps Qt::Window so that it shows in the taskbar; tool windows use
        // Qt::Tool.
        QCOMPARE(w.windowType(), Qt::Window);  // in the taskbar
        const QRegion outline = w.mask();
        // The mask spans the whole window, but each of its four corner pixels is cut out, while
        // the points 12 along the top edge and halfway down the left edge stay inside.
        QCOMPARE(outline.boundingRect(), QRect(0, 0, 527, 453));
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(526, 0), QPoint(0, 452), QPoint(526, 452)}) {
            QVERIFY(!outline.contains(corner));
        }
        QVERIFY(outline.contains(QPoint(12, 0)));
        QVERIFY(outline.contains(QPoint(0, 226)));
        // The controls lie above the frame pieces they overlap.
        QWidget* toolbar = f.find("Frame2");
        // childAt returns the topmost child at a point, so finding the toolbar there shows that it
        // is stacked above the frame pieces.
        QCOMPARE(w.childAt(toolbar->geometry().topLeft() + QPoint(1, 1)), toolbar);
    }

    void aToolWindowWearsTheToolFrameCentredOnItsOwner() {
        MainWindowFixture f;
        std::vector<std::string> closed;
        QPointer<RecordingToolWindow> tool =
            new RecordingToolWindow(f.window.get(), "FrmTest", closed);
        tool->show();
        // The tool frame keeps the main frame's offsets: close at 467 - 22 = 445, bottom pieces at
        // 285 - 30 = 255, right piece at 467 - 19 = 448 with height 255 - 30 = 225.
        QCOMPARE(tool->size(), QSize(467, 285));
        QCOMPARE(geometryOf(*tool, "imgTitleClose"), QRect(445, 8, 13, 13));
        QCOMPARE(geometryOf(*tool, "imgWindowBottomLeft").top(), 255);
        QCOMPARE(geometryOf(*tool, "imgWindowBottomRight").top(), 255);
        QCOMPARE(geometryOf(*tool, "imgWindowRight"), QRect(448, 30, 19, 225));
        // Tool windows carry only the close button, with no help or minimize.
        QVERIFY(tool->findChild<QWidget*>("imgTitleHelp") == nullptr);
        QVERIFY(tool->findChild<QWidget*>("imgTitleMinimize") == nullptr);
        QCOMPARE(tool->windowTitle(), QString("FrmTest title"));
        QCOMPARE(tool->windowType(), Qt::Tool);  // not in the taskbar
        // Centred by frame geometry, so the centres match with the title strip included.
        QCOMPARE(tool->frameGeometry().center(), f.window->frameGeometry().center());

        // The close click reports the window's name to the recorder once.
        QTest::mouseClick(tool->findChild<QWidget*>("imgTitleClose"), Qt::LeftButton);
        QCOMPARE(closed, std::vector<std::string>{"FrmTest"});
        // Deletion is deferred, so the posted DeferredDelete events are sent before the QPointer
        // is checked for null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(tool.isNull());
    }

    void pressingTheTitleDragsTheWindowButNotOnAButton() {
        MainWindowFixture f;
        QWidget& w = *f.window;
        w.move(100, 100);
        // Each of these four pieces must drag the window: a press at (5,5) and a release at
        // (45,25) move it by (40,20).
        for (const char* piece : {"lblTitle", "imgTitleLeft", "imgTitleMain", "imgTitleRight"}) {
            auto* grip = w.findChild<QWidget*>(piece);
            // The start is read again for each piece because the previous piece has already moved
            // the window.
            const QPoint start = w.pos();
            QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseMove(grip, QPoint(45, 25));
            QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(45, 25));
            QCOMPARE(w.pos(), start + QPoint(40, 20));
        }
        const QPoint before = w.pos();
        auto* button = w.findChild<QWidget*>("imgTitleHelp");
        // The same gesture on a title button leaves the window where it was.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(button, QPoint(45, 25));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(45, 25));
        QCOMPARE(w.pos(), before);
    }

    void aToolWindowsTitleTextDoesNotDrag() {
        MainWindowFixture f;
        std::vector<std::string> closed;
        auto* tool = new RecordingToolWindow(f.window.get(), "frmBoot", closed);
        tool->show();
        const QPoint before = tool->pos();
        auto* title = tool->findChild<QWidget*>("lblTitle");
        // The same drag on a tool window's title label moves nothing, unlike the main window's
        // label.
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(title, QPoint(42, 22));
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(42, 22));
        QCOMPARE(tool->pos(), before);
        // Closed here so that no tool window outlives the fixture.
        tool->close();
    }

    void setTopmostKeepsThePlaceAndShowsTheWindow() {
        MainWindowFixture f;
        std::vector<std::string> closed;
        auto* tool = new RecordingToolWindow(f.window.get(), "FrmTest", closed);
        tool->move(40, 50);
        // Qt hides a window whose flags change, so the test checks that the window is shown again
        // and keeps its place after each switch.
        sectorama::ui::setTopmost(*tool, true);
        QVERIFY(tool->isVisible());
        QVERIFY(tool->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(tool->pos(), QPoint(40, 50));
        sectorama::ui::setTopmost(*tool, false);
        QVERIFY(tool->isVisible());
        QVERIFY(!(tool->windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(tool->pos(), QPoint(40, 50));
        // Switching topmost on and off never counts as closing the window.
        QVERIFY(closed.empty());
        tool->close();
    }
};

// QTEST_MAIN creates the application that the frames need.
QTEST_MAIN(SkinnedFrameTest)
#include "skinned_frame_test.moc"
