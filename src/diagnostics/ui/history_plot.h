// SPDX-License-Identifier: GPL-3.0-or-later
// A small line plot of series over time: one line per series in its own colour, a legend, a
// value axis from zero and a time axis with dates. Points where a failure count rose are ringed
// in the rise colour. Painted with QPainter alone.
#pragma once

#include <QWidget>
#include <chrono>
#include <vector>

#include "diagnostics/smart_history.h"

namespace sectorama::ui {

class HistoryPlot final : public QWidget {
    Q_OBJECT

  public:
    explicit HistoryPlot(QWidget* parent = nullptr);

    // `times` are the queries the points refer to (SmartHistory::queries).
    void setSeries(std::vector<std::chrono::sys_seconds> times, std::vector<HistorySeries> series);
    const std::vector<HistorySeries>& series() const { return series_; }

    // The colour of the series at this place in the list, and the ring of a rise.
    static QColor colourOf(std::size_t index);
    static QColor riseColour();

    // Where the lines go, and where a point is drawn, at the widget's present size.
    QRect plotArea() const;
    QPoint pointAt(std::size_t series, std::size_t point) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int xOf(std::size_t query) const;
    int yOf(uint64_t value) const;
    uint64_t topValue() const;
    void paintAxes(QPainter& painter) const;
    void paintSeries(QPainter& painter, std::size_t index) const;
    void paintLegend(QPainter& painter) const;

    std::vector<std::chrono::sys_seconds> times_;
    std::vector<HistorySeries> series_;
};

}  // namespace sectorama::ui
