// SPDX-License-Identifier: GPL-3.0-or-later
// The product banner: a text-effect label that draws its text over a soft shadow.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace sectorama::ui {

struct BannerStyle {
    double pointSize;
    QColor textColour;
    QColor effectColour;
    int effectDistance;  // pixels; the shadow's reach
    QColor background;
};

// On a task panel and on the home panel's task list.
BannerStyle panelBannerStyle();
BannerStyle homeBannerStyle();

class BannerLabel final : public QWidget {
    Q_OBJECT

  public:
    BannerLabel(const QString& text, const BannerStyle& style, QWidget* parent);

    QString text() const { return text_; }
    const BannerStyle& style() const { return style_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    BannerStyle style_;
};

}  // namespace sectorama::ui
