// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/frame_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace sectorama::ui {
namespace {

// Every frame piece is 19 x 30 pixels, whatever part of the border it draws.
constexpr int kPieceWidth = 19;
constexpr int kPieceHeight = 30;
constexpr double kCornerRadius = 12.0;  // half the outline's 24 x 24 ellipse
constexpr int kEdge = 7;                // the shaded outer edge of a border
const QColor kEdgeLight(218, 218, 218);
const QColor kEdgeDark(134, 134, 134);
const QColor kEdgeLast(144, 144, 144);

// Blends each channel linearly and rounds half up: from 100 to 200 at t = 0.25 gives 125. Alpha is
// ignored, so the result is opaque.
QColor mix(const QColor& from, const QColor& to, double t) {
    const auto channel = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// Light over the top rows, title blue in the middle, darker over the bottom rows.
QColor titleRow(int y) {
    // Rows 0 to 9 blend from light to title blue, rows 10 to 21 are plain title blue, and rows 22
    // to 29 darken in steps of 1/8, reaching the full dark colour at row 29.
    constexpr int kLightRows = 10;
    constexpr int kDarkFrom = 22;
    if (y < kLightRows) return mix(kTitleBlueLight, kTitleBlue, double(y) / kLightRows);
    if (y >= kDarkFrom)
        return mix(kTitleBlue, kTitleBlueDark,
                   double(y - kDarkFrom + 1) / (kPieceHeight - kDarkFrom));
    return kTitleBlue;
}

// distance = pixels from the outer edge (0 = outermost).
QColor lightEdge(int distance) {
    // Fades from kEdgeLight at distance 0 to body grey at distance 7; distance 3 is 3/7 of the
    // way.
    return distance >= kEdge ? kBodyGrey : mix(kEdgeLight, kBodyGrey, double(distance) / kEdge);
}
QColor darkEdge(int distance) {
    // The outermost pixel takes its own colour. From distance 1 the dark edge fades over six steps
    // and reaches body grey at 7.
    if (distance == 0) return kEdgeLast;
    return distance >= kEdge ? kBodyGrey
                             : mix(kEdgeDark, kBodyGrey, double(distance - 1) / (kEdge - 1));
}
QColor darker(const QColor& a, const QColor& b) {
    // Compares by lightness; on a tie the first colour is returned.
    return a.lightness() <= b.lightness() ? a : b;
}

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// A pixel of a corner piece beyond the rounded outline, which the window's outline cuts away.
bool outsideCorner(int x, int y, Corner corner) {
    const bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
    const bool top = corner == Corner::TopLeft || corner == Corner::TopRight;
    // The circle's centre lies 12 pixels in from the corner: x 12 or 7 across the 19-pixel width,
    // and y 12 or 18 down the 30-pixel height.
    const double cx = left ? kCornerRadius : kPieceWidth - kCornerRadius;
    const double cy = top ? kCornerRadius : kPieceHeight - kCornerRadius;
    // Tests pixel centres. Only pixels in the outer quarter beyond the circle count; for TopLeft,
    // pixel (0, 0) is 11.5 from the centre on each axis, and 264.5 > 144 puts it outside.
    const double px = x + 0.5, py = y + 0.5;
    const bool beyondCentre = (left ? px < cx : px > cx) && (top ? py < cy : py > cy);
    const double dx = px - cx, dy = py - cy;
    return beyondCentre && dx * dx + dy * dy > kCornerRadius * kCornerRadius;
}

template <typename ColourAt>
QImage piece(ColourAt colourAt) {
    // RGB32 has no alpha, so the pixels cut away by the outline get the opaque kOutside colour
    // instead of becoming transparent.
    QImage image(kPieceWidth, kPieceHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPieceHeight; ++y) {
        for (int x = 0; x < kPieceWidth; ++x) image.setPixelColor(x, y, colourAt(x, y));
    }
    return image;
}

// R and B are 18 and 29; subtracting x or y from them gives the distance from the right or bottom
// edge.
constexpr int R = kPieceWidth - 1;   // last column
constexpr int B = kPieceHeight - 1;  // last row

}  // namespace

QImage framePicture(FramePicture picture) {
    switch (picture) {
        case FramePicture::TitleMain:
            return piece([](int, int y) { return titleRow(y); });
        case FramePicture::TitleLeft:
            return piece([](int x, int y) {
                return outsideCorner(x, y, Corner::TopLeft) ? kOutside : titleRow(y);
            });
        case FramePicture::TitleRight:
            return piece([](int x, int y) {
                return outsideCorner(x, y, Corner::TopRight) ? kOutside : titleRow(y);
            });
        case FramePicture::WindowLeft:
            return piece([](int x, int) { return lightEdge(x); });
        case FramePicture::WindowRight:
            return piece([](int x, int) { return darkEdge(R - x); });
        case FramePicture::WindowBottom:
            return piece([](int, int y) { return darkEdge(B - y); });
        case FramePicture::WindowBottomLeft:
            return piece([](int x, int y) {
                if (outsideCorner(x, y, Corner::BottomLeft)) return kOutside;
                // In the bottom 7 rows the dark bottom edge takes over, so there it replaces the
                // light left shading.
                return B - y < kEdge ? darkEdge(B - y) : lightEdge(x);
            });
        case FramePicture::WindowBottomRight:
            return piece([](int x, int y) {
                return outsideCorner(x, y, Corner::BottomRight)
                           ? kOutside
                           : darker(darkEdge(R - x), darkEdge(B - y));
            });
    }
    // Reached only for a value outside the enum; it returns a null image.
    return {};
}

QImage frameButtonPicture(FrameGlyph glyph) {
    // A 13 x 13 button on title blue. The ellipse is inset by half a pixel so that its 1-pixel
    // outline falls on whole pixels.
    constexpr int kSize = 13;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(kTitleBlue);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Centring the gradient up and to the left of the middle puts the highlight in the top-left of
    // the face.
    QRadialGradient face(QPointF(5.0, 4.5), 8.0);
    face.setColorAt(0.0, QColor(226, 240, 253));
    face.setColorAt(1.0, QColor(134, 188, 238));
    p.setPen(QPen(QColor(16, 72, 130), 1.0));
    p.setBrush(face);
    p.drawEllipse(QRectF(0.5, 0.5, kSize - 1.0, kSize - 1.0));
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case FrameGlyph::Close:
            p.drawLine(QPointF(4.2, 4.2), QPointF(8.8, 8.8));
            p.drawLine(QPointF(8.8, 4.2), QPointF(4.2, 8.8));
            break;
        case FrameGlyph::Minimize:
            p.drawLine(QPointF(3.8, 8.5), QPointF(9.2, 8.5));
            break;
        case FrameGlyph::Help: {
            QPainterPath hook;
            hook.moveTo(4.6, 5.0);
            hook.cubicTo(4.6, 2.8, 8.6, 2.8, 8.4, 5.0);
            hook.cubicTo(8.3, 6.2, 6.5, 6.3, 6.5, 7.8);
            // The hook uses a thinner pen (1.4) than the other glyphs, and the dot below it is
            // filled instead of stroked.
            p.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(hook);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(6.5, 9.8), 0.9, 0.9);
            break;
        }
    }
    return image;
}

}  // namespace sectorama::ui
