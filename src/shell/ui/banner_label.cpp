// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/banner_label.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

namespace sectorama::ui {
namespace {

// Bold at a fractional point size; if "MS Sans Serif" is not installed, Qt's font matching
// substitutes another face.
QFont bannerFont(double pointSize) {
    QFont font("MS Sans Serif");
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

// Spreads the alpha of a premultiplied image over radius pixels, one box pass per direction,
// and paints it in one colour.
void boxBlur(QImage& image, int radius, const QColor& colour) {
    // A radius of zero or less returns at once: the image keeps its own colours and is not
    // recoloured.
    if (radius <= 0) return;
    const int w = image.width(), h = image.height();
    // Both sizes are non-negative, so every pixel's index fits a size_t.
    const auto at = [w](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x);
    };
    // The alpha values are copied into their own buffer, so each pass reads unchanged input and no
    // pass feeds on its own results.
    std::vector<int> alpha(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) alpha[at(x, y)] = qAlpha(image.pixel(x, y));
    }
    std::vector<int> pass(alpha.size());
    // Each pass averages span samples, and the clamp repeats the border pixel past the edges;
    // radius 2 averages five, so a fully opaque run stays at 5 * 255 / 5 = 255.
    const int span = 2 * radius + 1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += alpha[at(std::clamp(x + k, 0, w - 1), y)];
            pass[at(x, y)] = sum / span;
        }
    }
    // The vertical pass reads the horizontal results, so together they average a span x span
    // square, 5 x 5 for radius 2.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += pass[at(x, std::clamp(y + k, 0, h - 1))];
            alpha[at(x, y)] = sum / span;
        }
    }
    // Every pixel is rewritten in the single given colour with the blurred alpha, so the image's
    // own colours are lost; premultiplying keeps the pixels valid for the ARGB32_Premultiplied
    // format.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int a = alpha[at(x, y)];
            image.setPixel(x, y,
                           qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), a)));
        }
    }
}

}  // namespace

// Both styles use an effect distance of 8, which gives a 2-pixel shadow offset and a blur radius
// of 2 in paintEvent.
BannerStyle panelBannerStyle() {
    return {13.5, QColor(174, 185, 180), QColor(64, 64, 64), 8, QColor(211, 211, 211)};
}

BannerStyle homeBannerStyle() {
    return {24.0, QColor(224, 224, 224), QColor(192, 192, 192), 8, Qt::white};
}

BannerLabel::BannerLabel(const QString& text, const BannerStyle& style, QWidget* parent)
    : QWidget(parent), text_(text), style_(style) {
    setFont(bannerFont(style.pointSize));
    resize(sizeHint());
}

// Leaves room for the shadow: the distance is added on both sides and once below. An advance of
// 100, a height of 20 and a distance of 8 give 116 x 28.
QSize BannerLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const int reach = style_.effectDistance;
    return {metrics.horizontalAdvance(text_) + 2 * reach, metrics.height() + reach};
}

void BannerLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), style_.background);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int reach = style_.effectDistance;
    QPainterPath path;
    // The text starts at half the distance, and its baseline sits a quarter of the distance below
    // the top: with 8, x is 4 and the baseline is 2 + ascent.
    path.addText(QPointF(reach / 2.0, reach / 4.0 + metrics.ascent()), font(), text_);

    // The shadow falls a quarter of the distance down and right and fades over half of it.
    QImage shadow(size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter s(&shadow);
        s.setRenderHint(QPainter::Antialiasing);
        s.translate(reach / 4.0, reach / 4.0);
        s.fillPath(path, style_.effectColour);
    }
    // Integer division: a distance of 8 gives radius 2, and any distance below 4 gives 0, which
    // leaves the shadow sharp.
    boxBlur(shadow, reach / 4, style_.effectColour);
    p.drawImage(0, 0, shadow);
    // The text is filled last, so it lies over its own shadow.
    p.fillPath(path, style_.textColour);
}

}  // namespace sectorama::ui
