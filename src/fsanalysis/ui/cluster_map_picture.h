// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster map drawn into the create panel's picture `picImage`: one column per pixel.
#pragma once

#include <QLabel>

#include "fsanalysis/cluster_map.h"

namespace sectorama::ui {

// W, the number of map columns: the picture's inner width in pixels.
uint64_t mapColumns(const QLabel& picture);

// Draws each column as a vertical line in its colour over the picture's inner height, repainting
// the picture every ten columns as the scan did; the picture keeps the drawing. No columns
// clears it to its background.
void drawClusterMap(QLabel& picture, const ClusterMap& map);

}  // namespace sectorama::ui
