// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/skinned_frame.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include "shell/ui/frame_pictures.h"

namespace sectorama::ui {
namespace {

// dragsWindow marks the title pieces that get the drag filter.
struct PieceSpec {
    const char* name;
    FramePicture picture;
    bool dragsWindow;
};

// The names are matched against the layout's boxes in applyFrame, which places each piece found.
constexpr PieceSpec kPieces[] = {
    {"imgTitleMain", FramePicture::TitleMain, true},
    {"imgTitleLeft", FramePicture::TitleLeft, true},
    {"imgTitleRight", FramePicture::TitleRight, true},
    {"imgWindowLeft", FramePicture::WindowLeft, false},
    {"imgWindowRight", FramePicture::WindowRight, false},
    {"imgWindowBottom", FramePicture::WindowBottom, false},
    {"imgWindowBottomLeft", FramePicture::WindowBottomLeft, false},
    {"imgWindowBottomRight", FramePicture::WindowBottomRight, false},
};

struct ButtonSpec {
    const char* name;
    FrameGlyph glyph;
    // mainOnly buttons are created only for the main frame variant.
    bool mainOnly;
};

constexpr ButtonSpec kButtons[] = {
    {"imgTitleHelp", FrameGlyph::Help, true},
    {"imgTitleMinimize", FrameGlyph::Minimize, true},
    {"imgTitleClose", FrameGlyph::Close, false},
};

// A picture that acts as a button: pressed and released over it, it clicks.
class FrameButton final : public QAbstractButton {
  public:
    FrameButton(QWidget* parent, QImage picture)
        : QAbstractButton(parent), picture_(std::move(picture)) {
        setFixedSize(picture_.size());
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, picture_);
        // While the button is held down, the picture is darkened with black at alpha 40 of 255.
        if (isDown()) p.fillRect(rect(), QColor(0, 0, 0, 40));
    }

  private:
    QImage picture_;
};

// Presses on a title piece move the window: through the window system when it can, else by
// following the mouse until the button is released.
class TitleDrag final : public QObject {
  public:
    explicit TitleDrag(QObject* parent) : QObject(parent) {}

  protected:
    // Press and release are consumed; moves are consumed only while the window follows the mouse,
    // and other events pass on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) return false;
        QWidget* window = widget->window();
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // The system move is tried first; if it cannot start, the window follows the
                // mouse. A press at (500, 300) on a window at (400, 250) gives offset (100, 50),
                // so a move to (520, 310) places the window at (420, 260).
                following_ = !dragWindow(*window);
                grabOffset_ = mouse->globalPosition().toPoint() - window->pos();
                return true;
            }
            case QEvent::MouseMove:
                if (following_)
                    window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() -
                                 grabOffset_);
                return following_;
            case QEvent::MouseButtonRelease:
                following_ = false;
                return true;
            default:
                return false;
        }
    }

  private:
    bool following_ = false;
    QPoint grabOffset_;
};

void applyFrame(QWidget& window, FrameVariant variant) {
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, kBodyGrey);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    if (auto* title = window.findChild<QLabel*>("lblTitle", Qt::FindDirectChildrenOnly)) {
        window.setWindowTitle(title->text());
    }
    // Only named elements that exist as direct children are placed; a box with no such child, such
    // as the help button on a tool frame, is skipped.
    const std::vector<ElementBox> boxes = frameLayout(variant, window.width(), window.height());
    for (const ElementBox& box : boxes) {
        auto* element = window.findChild<QWidget*>(
            QString::fromUtf8(box.name.data(), qsizetype(box.name.size())),
            Qt::FindDirectChildrenOnly);
        if (element == nullptr) continue;
        element->show();
        // A negative width means the element takes its own size and is only moved.
        if (box.width < 0) {
            element->adjustSize();
            element->move(box.left, box.top);
        } else {
            element->setGeometry(box.left, box.top, box.width, box.height);
        }
    }
    // The frame lies beneath the window's own controls, in the layout's stacking order.
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        // Walking the boxes backwards and lowering each one leaves the first box lowest, with
        // every frame element below the window's other controls.
        const QString name = QString::fromUtf8(it->name.data(), qsizetype(it->name.size()));
        if (auto* element = window.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            element->lower();
    }
    // The mask is made last, from the window's current size.
    applyRoundRegion(window);
}

}  // namespace

// Every element is created hidden and is shown only when applyFrame finds it in the layout, so
// this must come before applyMainFrame or applyToolFrame. One drag filter, owned by the window,
// serves all title pieces.
void installFrameElements(QWidget& window, FrameVariant variant, const QString& title) {
    auto* drag = new TitleDrag(&window);
    for (const PieceSpec& kind : kPieces) {
        auto* piece = new QLabel(&window);
        piece->setObjectName(kind.name);
        piece->setPixmap(QPixmap::fromImage(framePicture(kind.picture)));
        piece->setScaledContents(true);
        piece->hide();  // until the layout places it
        if (kind.dragsWindow) piece->installEventFilter(drag);
    }
    auto* label = new QLabel(title, &window);
    label->setObjectName("lblTitle");
    QFont font("Arial");
    font.setPointSizeF(9.75);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->hide();
    // Only on the main frame does the title label move the window.
    if (variant == FrameVariant::Main) label->installEventFilter(drag);
    for (const ButtonSpec& entry : kButtons) {
        if (entry.mainOnly && variant != FrameVariant::Main) continue;
        // Tool frames get the close button alone.
        auto* button = new FrameButton(&window, frameButtonPicture(entry.glyph));
        button->setObjectName(entry.name);
        button->hide();
    }
}

void applyMainFrame(QWidget& window) {
    applyFrame(window, FrameVariant::Main);
}
void applyToolFrame(QWidget& window) {
    applyFrame(window, FrameVariant::Tool);
}

void applyRoundRegion(QWidget& window) {
    QRegion region;
    const std::vector<RowSpan> rows = roundRegionRows(window.width(), window.height());
    int y = 0;
    for (const RowSpan& row : rows) {
        // Row y of the region runs from left up to but not including right: the span {2, 98} at
        // index 0 adds a 96-pixel strip at x 2, y 0; rows the list does not cover stay outside the
        // mask.
        region += QRect(row.left, y, row.right - row.left, 1);
        ++y;
    }
    window.setMask(region);
}

bool dragWindow(QWidget& window) {
    QWindow* handle = window.windowHandle();
    // False when the window has no native window yet or the system move does not start.
    return handle != nullptr && handle->startSystemMove();
}

void setTopmost(QWidget& window, bool topmost) {
    const QPoint position = window.pos();
    const bool wasWithoutActivating = window.testAttribute(Qt::WA_ShowWithoutActivating);
    // A change of window flag hides the window, so it is shown again at its saved place; showing
    // without activation is switched on only for that show and then set back.
    window.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    window.move(position);
    window.show();
    window.setAttribute(Qt::WA_ShowWithoutActivating, wasWithoutActivating);
}

QAbstractButton* frameButton(QWidget& window, const char* name) {
    // Null when the window has no such direct child, such as the help button of a tool frame.
    return window.findChild<QAbstractButton*>(name, Qt::FindDirectChildrenOnly);
}

}  // namespace sectorama::ui
