// SPDX-License-Identifier: GPL-3.0-or-later
// The create panel's handlers: the analysis of the chosen drive and the details window, the
// image file choice (`Command2`) and "Next >>" (`Command7`), which opens `CreateImage`.
#pragma once

namespace sectorama::ui {

class MainHost;
struct CreatePanel;

void wireCreatePanel(MainHost& main, CreatePanel& panel);

}  // namespace sectorama::ui
