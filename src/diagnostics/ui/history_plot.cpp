// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/ui/history_plot.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace sectorama::ui {
namespace {

// Room left of the plot for the value labels that paintAxes right-aligns against it.
constexpr int kLeftMargin = 64;  // the value labels
constexpr int kTopMargin = 12;
constexpr int kBottomMargin = 40;  // the dates
constexpr int kLegendWidth = 210;
constexpr int kValueTicks = 4;
constexpr int kMostDateLabels = 5;
constexpr int kPointRadius = 3;
// Larger than kPointRadius: the ring is filled first and the series dot is drawn on top, so only a
// gold band shows around a rise.
constexpr int kRiseRadius = 7;
// xOf narrows the plot area by this much on each side, so the first and last dots sit inside the
// axis and do not touch the legend.
constexpr int kPointInset = 12;

// The least of 1, 2 and 5 times a power of ten that is at least `least`.
uint64_t niceStep(uint64_t least) {
    // Tries 1, 2, 5, 10, 20, 50… in order; for 37 it passes 1 to 20 and returns 50. The bound
    // keeps `power * 10` from overflowing, so the largest power tried is 10^18.
    for (uint64_t power = 1; power <= UINT64_MAX / 10; power *= 10) {
        for (const uint64_t times : {uint64_t{1}, uint64_t{2}, uint64_t{5}}) {
            if (times * power >= least) return times * power;
        }
    }
    // Reached only when `least` is above 5·10^18; that value is returned unrounded.
    return least;
}

// Uses the explicit length, so the bytes are decoded as UTF-8 in full rather than up to the first
// zero.
QString shown(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The palette's Window colour is set to white, and setAutoFillBackground paints it, so the plot is
// on white whatever the style.
HistoryPlot::HistoryPlot(QWidget* parent) : QWidget(parent) {
    setObjectName("plotHistory");
    setMinimumSize(560, 240);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

// update() only schedules a repaint; every coordinate is worked out again in paintEvent from these
// two vectors.
void HistoryPlot::setSeries(std::vector<std::chrono::sys_seconds> times,
                            std::vector<HistorySeries> series) {
    times_ = std::move(times);
    series_ = std::move(series);
    update();
}

// Colours repeat after eight series: index 8 gets the same red as index 0.
QColor HistoryPlot::colourOf(std::size_t index) {
    static constexpr std::array<QRgb, 8> kColours{0xC81E1E, 0xE08200, 0x8200A0, 0x0078C8,
                                                  0x009646, 0x785028, 0xC80096, 0x505050};
    return QColor::fromRgb(kColours[index % kColours.size()]);
}

QColor HistoryPlot::riseColour() {
    return QColor::fromRgb(0xFFD700);  // a gold ring, unlike any line
}

// The right edge stops short of the legend column and the bottom leaves room for the dates, so
// both depend on the widget's current size.
QRect HistoryPlot::plotArea() const {
    return QRect(QPoint(kLeftMargin, kTopMargin),
                 QPoint(width() - kLegendWidth, height() - kBottomMargin));
}

// `query` indexes times_ unchecked, so it must be below times_.size(). For times 0, 50 and 100 s
// with an inset area 401 px wide, query 1 has share 0.5 and lands at left + 200.
int HistoryPlot::xOf(std::size_t query) const {
    // The first and last queries clear of the axis and the legend.
    const QRect area = plotArea().adjusted(kPointInset, 0, -kPointInset, 0);
    // A single query has no span to divide, so its dots go in the middle.
    if (times_.size() < 2) return area.center().x();
    const auto span = static_cast<double>((times_.back() - times_.front()).count());
    // Queries of one second (a script's) are spread out by their order instead.
    const double share = span > 0
                             ? static_cast<double>((times_[query] - times_.front()).count()) / span
                             : static_cast<double>(query) / static_cast<double>(times_.size() - 1);
    return area.left() + static_cast<int>(share * (area.width() - 1) + 0.5);
}

// The axis top is four nice steps above the largest raw value. For a largest value of 37:
// ceil(37/4) = 10, niceStep(10) = 10, top = 40. With every value 0 the step is 1 and the top is 4,
// so yOf never divides by zero.
uint64_t HistoryPlot::topValue() const {
    uint64_t most = 0;
    for (const HistorySeries& s : series_) {
        for (const HistoryPoint& p : s.points) most = std::max(most, p.raw);
    }
    const uint64_t step = niceStep(std::max<uint64_t>(1, (most + kValueTicks - 1) / kValueTicks));
    return step * kValueTicks;
}

// 0 maps to the bottom edge and topValue() to the top edge; adding 0.5 rounds to the nearest
// pixel.
int HistoryPlot::yOf(uint64_t value) const {
    const QRect area = plotArea();
    const double share = static_cast<double>(value) / static_cast<double>(topValue());
    return area.bottom() - static_cast<int>(share * (area.height() - 1) + 0.5);
}

// at() throws std::out_of_range for an index outside the series or its points.
QPoint HistoryPlot::pointAt(std::size_t series, std::size_t point) const {
    const HistoryPoint& p = series_.at(series).points.at(point);
    return {xOf(p.query), yOf(p.raw)};
}

void HistoryPlot::paintAxes(QPainter& painter) const {
    const QRect area = plotArea();
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(QColor(220, 220, 220));
    const uint64_t top = topValue();
    for (int i = 0; i <= kValueTicks; ++i) {
        // The top is a whole multiple of kValueTicks, so the gridlines fall on exact values, such
        // as 0, 10, 20, 30 and 40.
        const uint64_t value = top / kValueTicks * static_cast<uint64_t>(i);
        const int y = yOf(value);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, y - 8, kLeftMargin - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(value));
    }
    painter.setPen(Qt::black);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topLeft());
    // Dates under up to five queries spread over the axis, each shown once.
    const std::size_t n = times_.size();
    // With n queries the labels go to indexes i·(n−1)/(labels−1). For n = 10 these are 0, 2, 4, 6
    // and 9, which always include the first and the last.
    const std::size_t labels = std::min<std::size_t>(n, kMostDateLabels);
    QString last;
    int lastRight = -1;
    for (std::size_t i = 0; i < labels; ++i) {
        const std::size_t query = labels < 2 ? 0 : i * (n - 1) / (labels - 1);
        const QString date = shown(logDateText(times_[query]));
        const int x = xOf(query);
        const int half = metrics.horizontalAdvance(date) / 2;
        // A label is skipped if it repeats the previous date or if it would overlap the previous
        // label's right edge.
        if (date == last || x - half <= lastRight) continue;
        painter.drawLine(x, area.bottom(), x, area.bottom() + 4);
        painter.drawText(QRect(x - half - 2, area.bottom() + 6, 2 * half + 4, 16), Qt::AlignCenter,
                         date);
        last = date;
        lastRight = x + half;
    }
}

// Only the segments between consecutive points are drawn here; a series with one point gets its
// dot from paintEvent alone.
void HistoryPlot::paintSeries(QPainter& painter, std::size_t index) const {
    const HistorySeries& s = series_[index];
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colourOf(index), 2));
    for (std::size_t k = 1; k < s.points.size(); ++k)
        painter.drawLine(pointAt(index, k - 1), pointAt(index, k));
}

// One 20-px row per series, showing its label and its latest raw value. The row for the rise ring
// follows the last series.
void HistoryPlot::paintLegend(QPainter& painter) const {
    const int left = width() - kLegendWidth + 16;
    int y = kTopMargin;
    for (std::size_t i = 0; i < series_.size(); ++i, y += 20) {
        painter.fillRect(QRect(left, y + 7, 18, 4), colourOf(i));
        const HistorySeries& s = series_[i];
        const QString text =
            shown(s.label) +
            (s.points.empty() ? QString() : ": " + QString::number(s.points.back().raw));
        painter.setPen(Qt::black);
        painter.drawText(QRect(left + 24, y, kLegendWidth - 44, 18), Qt::AlignVCenter, text);
    }
    painter.setBrush(riseColour());
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(left + 9, y + 9), kRiseRadius - 1, kRiseRadius - 1);
    painter.setPen(Qt::black);
    painter.drawText(QRect(left + 24, y, kLegendWidth - 44, 18), Qt::AlignVCenter,
                     "rose since the query before");
}

// Drawn in this order: axes, then every line, then every dot, then the legend. Nothing is drawn
// until both times and series are set.
void HistoryPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (series_.empty() || times_.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, "No failure counts logged for this drive yet.");
        return;
    }
    paintAxes(painter);
    for (std::size_t i = 0; i < series_.size(); ++i) paintSeries(painter, i);
    // The points over every line, so that no other line hides a rise.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < series_.size(); ++i) {
        for (std::size_t k = 0; k < series_[i].points.size(); ++k) {
            const QPoint at = pointAt(i, k);
            // The ring goes down before the dot so that the dot stays visible in its centre.
            if (rosePoint(series_[i], k)) {
                painter.setBrush(riseColour());
                painter.drawEllipse(at, kRiseRadius, kRiseRadius);
            }
            painter.setBrush(colourOf(i));
            painter.drawEllipse(at, kPointRadius, kPointRadius);
        }
    }
    paintLegend(painter);
}

}  // namespace sectorama::ui
