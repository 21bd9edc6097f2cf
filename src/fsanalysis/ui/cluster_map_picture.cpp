// SPDX-License-Identifier: GPL-3.0-or-later
#include "fsanalysis/ui/cluster_map_picture.h"

#include <QImage>
#include <QPixmap>
#include <algorithm>

namespace sectorama::ui {
namespace {

// repaint paints at once instead of queuing an update, so the partial drawing is seen while the
// loop still runs.
void showDrawing(QLabel& picture, const QImage& drawing) {
    picture.setPixmap(QPixmap::fromImage(drawing));
    picture.repaint();
}

}  // namespace

// Clamps a negative contents width to 0 columns.
uint64_t mapColumns(const QLabel& picture) {
    return static_cast<uint64_t>(std::max(0, picture.contentsRect().width()));
}

void drawClusterMap(QLabel& picture, const ClusterMap& map) {
    // A cleared map removes the pixmap, leaving the label's own background.
    if (map.columns.empty()) {
        picture.clear();
        picture.repaint();
        return;
    }
    const QSize inner = picture.contentsRect().size();
    // With no inner area, nothing is drawn and the previous pixmap stays.
    if (inner.isEmpty()) return;
    QImage drawing(inner, QImage::Format_RGB32);
    drawing.fill(QColor(kMapBackground.red, kMapBackground.green, kMapBackground.blue));
    // Columns beyond the inner width are dropped, and pixels right of the last column keep the
    // background colour.
    const int columns = static_cast<int>(
        std::min<std::size_t>(map.columns.size(), static_cast<std::size_t>(inner.width())));
    for (int i = 0; i < columns; ++i) {
        const Rgb colour = map.columns[static_cast<std::size_t>(i)];
        const QRgb pixel = qRgb(colour.red, colour.green, colour.blue);
        for (int y = 0; y < inner.height(); ++y) drawing.setPixel(i, y, pixel);
        // Shows every tenth column as it is drawn: 453 columns give 46 intermediate shows before
        // the final one.
        if (i % 10 == 0) showDrawing(picture, drawing);
    }
    showDrawing(picture, drawing);
}

}  // namespace sectorama::ui
