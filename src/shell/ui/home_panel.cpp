// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainter>

#include "shell/ui/banner_label.h"
#include "shell/ui/main_panels.h"
#include "shell/ui/panel_widgets.h"

namespace sectorama::ui {
namespace {

// The S.M.A.R.T. compliance badge: a drive with a tick beside the name.
QPixmap smartLogo() {
    // The logo's 112 x 40 matches the Image2 label it is placed in.
    QPixmap logo(112, 40);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 80, 150), 1.5));
    p.setBrush(QColor(236, 243, 252));
    // The rectangle is inset by 1 pixel on each side so the 1.5-pixel pen is not clipped at the
    // pixmap edge.
    p.drawRoundedRect(QRectF(1, 1, 110, 38), 6, 6);
    // The 28-pixel drive picture covers 6 to 34 on both axes, leaving x 38 to 108 for the text.
    p.drawPixmap(6, 6, drawnPixmap(Picture::HardDrive, 28));
    p.setPen(QPen(QColor(32, 150, 48), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick is drawn over the drive picture, from (12, 22) down to (18, 28) and up to (30, 12).
    p.drawPolyline(QPolygonF({QPointF(12, 22), QPointF(18, 28), QPointF(30, 12)}));
    QFont font("Arial");
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(QColor(30, 80, 150));
    p.drawText(QRectF(38, 4, 70, 18), Qt::AlignCenter, "S.M.A.R.T.");
    // The same font is reused for the smaller, non-bold second line below the name.
    font.setBold(false);
    font.setPixelSize(10);
    p.setFont(font);
    p.drawText(QRectF(38, 20, 70, 14), Qt::AlignCenter, "compliant");
    return logo;
}

}  // namespace

HomePanel buildHomePanel(QWidget* area) {
    HomePanel panel{};
    panel.frameSelect = makePanelFrame(area, Panel::Home);
    panel.Picture3 = placed<QFrame>(panel.frameSelect, "Picture3", QRect(8, 18, 476, 317));
    panel.Picture3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The white palette is copied onto the list as well, so the list and its ground share one
    // white background.
    QPalette white = panel.Picture3->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    panel.Picture3->setPalette(white);
    panel.Picture3->setAutoFillBackground(true);

    // The list fills the top 250 of the ground's 317 rows; the banner and the logo share the strip
    // below it.
    panel.dispatchlst = placed<QListWidget>(panel.Picture3, "dispatchlst", QRect(2, 2, 472, 250));
    panel.dispatchlst->setViewMode(QListView::IconMode);
    panel.dispatchlst->setFlow(QListView::LeftToRight);
    panel.dispatchlst->setWrapping(true);
    panel.dispatchlst->setResizeMode(QListView::Adjust);
    panel.dispatchlst->setMovement(QListView::Static);
    panel.dispatchlst->setIconSize(QSize(32, 32));
    // A 90 x 72 grid fits five columns across the 472-pixel list (450 pixels), and further items
    // wrap to new rows.
    panel.dispatchlst->setGridSize(QSize(90, 72));
    panel.dispatchlst->setWordWrap(true);
    panel.dispatchlst->setFrameShape(QFrame::NoFrame);
    panel.dispatchlst->setPalette(white);

    panel.banner = new BannerLabel("Sectorama", homeBannerStyle(), panel.Picture3);
    // The banner's bottom sits 6 pixels above the ground's bottom: y = 317 − banner height − 6.
    panel.banner->move(10, panel.Picture3->height() - panel.banner->height() - 6);
    // The logo covers x 354 to 466 and y 265 to 305, the right-hand end of the lower strip.
    panel.Image2 = placed<QLabel>(panel.Picture3, "Image2", QRect(354, 265, 112, 40));
    panel.Image2->setPixmap(smartLogo());
    return panel;
}

}  // namespace sectorama::ui
