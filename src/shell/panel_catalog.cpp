// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/panel_catalog.h"

namespace sectorama {

// A linear search that returns the first row holding the panel; None has no row.
const PanelInfo* panelInfo(Panel panel) {
    for (const PanelInfo& info : kPanelCatalog) {
        if (info.panel == panel) return &info;
    }
    return nullptr;
}

}  // namespace sectorama
