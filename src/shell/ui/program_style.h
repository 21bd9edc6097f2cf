// SPDX-License-Identifier: GPL-3.0-or-later
// The look shared by all windows: style, and the system fonts mapped to metric-compatible ones.
#pragma once

class QApplication;

namespace sectorama::ui {

// "MS Sans Serif" and "Arial" become Liberation Sans; the default font is MS Sans Serif 8 pt.
void applyProgramStyle(QApplication& app);

}  // namespace sectorama::ui
