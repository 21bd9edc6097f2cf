// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the drawn window frame, drawn in code from the skin's colours.
#pragma once

#include <QColor>
#include <QImage>

namespace sectorama::ui {

inline const QColor kBodyGrey(207, 207, 207);  // borders and the window background alike
inline const QColor kTitleBlue(21, 98, 175);
inline const QColor kTitleBlueLight(85, 141, 197);  // top rows of the title bar
inline const QColor kTitleBlueDark(13, 63, 112);    // bottom rows
inline const QColor kOutside(255, 0, 255);          // cut away by the window outline

// The 19 x 30 pieces; stretched pieces are drawn so that stretching keeps their look.
enum class FramePicture {
    TitleLeft,
    TitleMain,
    TitleRight,
    WindowLeft,
    WindowRight,
    WindowBottom,
    WindowBottomLeft,
    WindowBottomRight,
};

enum class FrameGlyph { Close, Minimize, Help };

QImage framePicture(FramePicture picture);
// 13 x 13: a round light-blue button with a black glyph, title blue in its corners.
QImage frameButtonPicture(FrameGlyph glyph);

}  // namespace sectorama::ui
