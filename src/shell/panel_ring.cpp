// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/panel_ring.h"

namespace sectorama {
namespace {

// Returns the first row for the visible panel; None has no row, so it gives nullptr.
const RingRow* rowOf(Panel visible) {
    for (const RingRow& row : kPanelRing) {
        if (row.visible == visible) return &row;
    }
    return nullptr;
}

}  // namespace

// Only the visible panel decides the result: from Home, forward gives Diagnostics and back gives
// Mount.
Panel ringForward(Panel visible) {
    const RingRow* row = rowOf(visible);
    return row ? row->forward : Panel::None;
}

Panel ringBack(Panel visible) {
    const RingRow* row = rowOf(visible);
    return row ? row->back : Panel::None;
}

}  // namespace sectorama
