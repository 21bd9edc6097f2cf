// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn window frame that every skinned window wears: title bar pieces, borders, corners,
// round title buttons, the title text, and the rounded outline that clips the window.
#pragma once

#include <QString>

#include "shell/frame_layout.h"

class QWidget;
class QAbstractButton;

namespace sectorama::ui {

// Creates the frame elements as children of the window (once, when the window is built). The
// title pieces drag the window; so does the title text of the main variant.
void installFrameElements(QWidget& window, FrameVariant variant, const QString& title);

// The layouts of the two variants: background grey, caption = title text, elements placed from
// the window's size, outline applied. Run once when the window loads; windows are never resized.
void applyMainFrame(QWidget& window);
void applyToolFrame(QWidget& window);

// Clips the window to its rectangle with corners rounded by a 24 x 24 ellipse.
void applyRoundRegion(QWidget& window);

// Hands the window to the window system's own move, as if its caption had been pressed. False
// when the window system cannot move it; the caller then follows the mouse itself.
bool dragWindow(QWidget& window);

// Puts the window into the always-on-top band or out of it; position and size stay, the window
// is shown without being activated.
void setTopmost(QWidget& window, bool topmost);

// The round button of the frame with that name ("imgTitleClose" ...), nullptr when absent.
QAbstractButton* frameButton(QWidget& window, const char* name);

}  // namespace sectorama::ui
