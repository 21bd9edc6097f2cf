// SPDX-License-Identifier: GPL-3.0-or-later
// The mount panel's handlers: choosing the image, its details, Mount and Unmount. Each runs the
// core on the panel's image and shows the result in the controls.
#pragma once

namespace sectorama::ui {

class MainHost;
struct MountPanel;

void wireMountPanel(MainHost& main, MountPanel& controls);

}  // namespace sectorama::ui
