// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/drawn_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace sectorama::ui {
namespace {

// Shared colours; every picture is drawn in 16 x 16 grid units, which drawnPixmap scales to
// pixels.
const QColor kOutline(40, 40, 40);
const QColor kDriveGrey(168, 172, 178);
const QColor kFolderYellow(244, 200, 72);
const QColor kArrowGreen(32, 150, 48);
const QColor kArrowBlue(30, 100, 200);
const QColor kCylinderBlue(52, 112, 214);

// Round caps and joins. The default width of 0.8 grid units becomes 1.6 pixels at size 32.
QPen outline(double width = 0.8) {
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A vertical gradient, lighter at the top, and a green light 2 units in from the right. The slot
// line ends 4 units short of the right edge, so it stops before the light.
void hardDrive(QPainter& p, QRectF box, const QColor& body = kDriveGrey) {
    p.setPen(outline());
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, body.lighter(125));
    shade.setColorAt(1, body.darker(115));
    p.setBrush(shade);
    p.drawRoundedRect(box, 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 60));
    p.drawEllipse(QPointF(box.right() - 2.0, box.center().y()), 0.9, 0.9);
    p.setPen(QPen(kOutline, 0.5));
    p.drawLine(QPointF(box.left() + 1.5, box.center().y()),
               QPointF(box.right() - 4.0, box.center().y()));
}

// The back panel is darker and has a tab that rises over 40 to 50 percent of the width. The front,
// drawn 3 units lower, covers its lower part.
void folder(QPainter& p, QRectF box) {
    p.setPen(outline());
    p.setBrush(kFolderYellow.darker(110));
    QPainterPath back;
    back.moveTo(box.left(), box.bottom());
    back.lineTo(box.left(), box.top());
    back.lineTo(box.left() + box.width() * 0.4, box.top());
    back.lineTo(box.left() + box.width() * 0.5, box.top() + 1.5);
    back.lineTo(box.right(), box.top() + 1.5);
    back.lineTo(box.right(), box.bottom());
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(kFolderYellow);
    p.drawRect(QRectF(box.left(), box.top() + 3.0, box.width(), box.height() - 3.0));
}

// A thick arrow from `from` to `to` (vertical or horizontal).
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width = 2.2) {
    // The head is 1.6 times the shaft width in length and also reaches that far to each side of
    // the line. A width of 2.0 gives a head 3.2 long and 6.4 wide.
    QLineF line(from, to);
    const double head = width * 1.6;
    QLineF unit = line.unitVector();
    const QPointF dir(unit.dx(), unit.dy());
    // The normal is the direction turned through 90 degrees, so the shaft's edges lie width / 2 to
    // each side of the line.
    const QPointF normal(-dir.y(), dir.x());
    const QPointF base = to - dir * head;
    QPainterPath path;
    path.moveTo(from + normal * (width / 2));
    path.lineTo(base + normal * (width / 2));
    path.lineTo(base + normal * head);
    path.lineTo(to);
    path.lineTo(base - normal * head);
    path.lineTo(base - normal * (width / 2));
    path.lineTo(from - normal * (width / 2));
    path.closeSubpath();
    p.setPen(QPen(colour.darker(150), 0.6));
    p.setBrush(colour);
    p.drawPath(path);
}

void cylinder(QPainter& p, QRectF box, const QColor& colour) {
    // The cap is 22 percent of the box height: 3.08 units for a box 14 tall.
    const double cap = box.height() * 0.22;
    QLinearGradient shade(box.topLeft(), box.topRight());
    shade.setColorAt(0, colour.lighter(140));
    shade.setColorAt(0.5, colour);
    shade.setColorAt(1, colour.darker(140));
    QPainterPath body;
    body.moveTo(box.left(), box.top() + cap / 2);
    body.lineTo(box.left(), box.bottom() - cap / 2);
    // Starting at 180 degrees and sweeping 180 counterclockwise traces the lower half of the
    // bottom ellipse. The closing line across the top is then hidden by the cap ellipse drawn
    // afterwards.
    body.arcTo(QRectF(box.left(), box.bottom() - cap, box.width(), cap), 180, 180);
    body.lineTo(box.right(), box.top() + cap / 2);
    body.closeSubpath();
    p.setPen(outline(0.6));
    p.setBrush(shade);
    p.drawPath(body);
    p.setBrush(colour.lighter(160));
    p.drawEllipse(QRectF(box.left(), box.top(), box.width(), cap));
}

void questionMark(QPainter& p, QRectF box, const QColor& colour) {
    QFont font("Liberation Sans");
    font.setBold(true);
    // The pixel size is the box height truncated to an integer; the glyph is then centred by its
    // bounding box, not by its baseline.
    font.setPixelSize(int(box.height()));
    p.setFont(font);
    QPainterPath text;
    text.addText(0, 0, font, "?");
    const QRectF bounds = text.boundingRect();
    text.translate(box.center() - bounds.center());
    p.setPen(QPen(colour.darker(170), 0.8));
    p.setBrush(colour);
    p.drawPath(text);
}

// Uses fixed grid coordinates and takes no box. equals adds two white bars inside the bowl.
void funnel(QPainter& p, bool equals) {
    QPainterPath shape;
    shape.moveTo(1.5, 2);
    shape.lineTo(14.5, 2);
    shape.lineTo(9.5, 8.5);
    shape.lineTo(9.5, 14);
    shape.lineTo(6.5, 12.5);
    shape.lineTo(6.5, 8.5);
    shape.closeSubpath();
    QLinearGradient shade(0, 0, 16, 0);
    shade.setColorAt(0, QColor(120, 170, 230));
    shade.setColorAt(1, QColor(40, 90, 170));
    p.setPen(outline());
    p.setBrush(shade);
    p.drawPath(shape);
    if (equals) {
        p.setPen(QPen(Qt::white, 1.1));
        p.drawLine(QPointF(5.5, 4.0), QPointF(10.5, 4.0));
        p.drawLine(QPointF(6.5, 6.0), QPointF(9.5, 6.0));
    }
}

// lit picks the light: 0 is the top one, 2 the bottom. The centres are at y 3.2, 8.0 and 12.8.
void trafficLight(QPainter& p, int lit, const QColor& colour) {
    p.setPen(outline());
    p.setBrush(QColor(50, 50, 56));
    p.drawRoundedRect(QRectF(4.5, 0.5, 7, 15), 2, 2);
    const QColor off(90, 90, 90);
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == lit ? colour : off);
        p.drawEllipse(QPointF(8, 3.2 + i * 4.8), 1.8, 1.8);
    }
}

// The top-right corner is cut off 3 units along each side. Rule lines run every 2 units from top +
// 4 while y < bottom - 1; the box from y 1 to 15 gives lines at 5, 7, 9, 11 and 13.
void document(QPainter& p, QRectF box) {
    QPainterPath page;
    page.moveTo(box.left(), box.top());
    page.lineTo(box.right() - 3, box.top());
    page.lineTo(box.right(), box.top() + 3);
    page.lineTo(box.right(), box.bottom());
    page.lineTo(box.left(), box.bottom());
    page.closeSubpath();
    p.setPen(outline());
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(QColor(150, 150, 150), 0.6));
    for (double y = box.top() + 4; y < box.bottom() - 1; y += 2) {
        p.drawLine(QPointF(box.left() + 1.5, y), QPointF(box.right() - 1.5, y));
    }
}

void platter(QPainter& p, QRectF box, bool markFirstSector) {
    p.setPen(outline());
    QRadialGradient shine(box.center(), box.width() / 2);
    shine.setColorAt(0, QColor(235, 235, 240));
    shine.setColorAt(1, QColor(150, 155, 165));
    p.setBrush(shine);
    p.drawEllipse(box);
    if (markFirstSector) {
        p.setBrush(QColor(220, 40, 40));
        // Angles are in sixteenths of a degree: the wedge runs from 60 to 100 degrees, just left
        // of the top.
        p.drawPie(box, 60 * 16, 40 * 16);
    }
    p.setBrush(QColor(80, 80, 90));
    p.drawEllipse(box.center(), 1.2, 1.2);
}

void letter(QPainter& p, const QString& text, QRectF box, const QColor& colour) {
    QFont font("Liberation Sans");
    font.setBold(true);
    // Adding 0.5 before truncating rounds the height to the nearest pixel size, so 7.6 becomes 8.
    font.setPixelSize(int(box.height() + 0.5));
    QPainterPath path;
    path.addText(0, 0, font, text);
    path.translate(box.center() - path.boundingRect().center());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// The switch has no default, so an enumerator without a case leaves the pixmap fully transparent.
void draw(QPainter& p, Picture picture) {
    switch (picture) {
        case Picture::CreateImage:
            hardDrive(p, QRectF(1, 1, 10, 5));
            folder(p, QRectF(4, 9, 11, 6));
            // CreateImage and RestoreImage draw the same drive and folder and differ only in the
            // arrow's direction and colour.
            arrow(p, QPointF(9.5, 4), QPointF(9.5, 12), kArrowGreen, 2.0);
            break;
        case Picture::RestoreImage:
            hardDrive(p, QRectF(1, 1, 10, 5));
            folder(p, QRectF(4, 9, 11, 6));
            arrow(p, QPointF(9.5, 12), QPointF(9.5, 3), kArrowBlue, 2.0);
            break;
        case Picture::CopyDisk:
            cylinder(p, QRectF(3, 1, 10, 14), kCylinderBlue);
            break;
        case Picture::CopyDisks:
            cylinder(p, QRectF(0.5, 1, 6.5, 10), kCylinderBlue);
            cylinder(p, QRectF(9, 5, 6.5, 10), QColor(110, 110, 120));
            // A short arrow along the bottom, from the blue cylinder towards the grey one.
            arrow(p, QPointF(5.5, 13.5), QPointF(9.5, 13.5), kArrowGreen, 1.4);
            break;
        case Picture::MountImage:
            letter(p, "A", QRectF(0.5, 0.5, 8, 7), QColor(20, 60, 150));
            letter(p, "Z", QRectF(0.5, 8.5, 8, 7), QColor(150, 30, 30));
            arrow(p, QPointF(12.5, 1), QPointF(12.5, 15), kArrowGreen, 2.0);
            break;
        case Picture::Diagnostics:
            funnel(p, true);
            break;
        case Picture::Funnel:
            funnel(p, false);
            break;
        case Picture::Help:
            questionMark(p, QRectF(1, 0, 14, 16), QColor(250, 206, 30));
            break;
        case Picture::NewDocument:
            document(p, QRectF(3, 1, 10, 14));
            p.setPen(QPen(QColor(240, 180, 0), 1.2));
            // A small orange plus in the top-right corner of the page.
            p.drawLine(QPointF(12, 1), QPointF(12, 5));
            p.drawLine(QPointF(10, 3), QPointF(14, 3));
            break;
        case Picture::HardDrive:
            hardDrive(p, QRectF(1, 4.5, 14, 7));
            break;
        case Picture::HardDriveTemp:
            hardDrive(p, QRectF(1, 4.5, 14, 7));
            p.setPen(QPen(QColor(150, 0, 0), 0.6));
            p.setBrush(QColor(230, 30, 30));
            // The red dot is drawn over the drive's left end after the drive itself, so it lies on
            // top.
            p.drawEllipse(QPointF(4, 8), 2.4, 2.4);
            break;
        case Picture::LightAmber:
            trafficLight(p, 1, QColor(255, 170, 0));
            break;
        case Picture::LightGreen:
            trafficLight(p, 2, QColor(40, 220, 40));
            break;
        case Picture::LightRed:
            trafficLight(p, 0, QColor(240, 30, 30));
            break;
        case Picture::Back:
            // Back and Forward are the same 4-wide arrow drawn in opposite directions; the head is
            // 6.4 units long.
            arrow(p, QPointF(14.5, 8), QPointF(1.5, 8), kArrowBlue, 4.0);
            break;
        case Picture::Forward:
            arrow(p, QPointF(1.5, 8), QPointF(14.5, 8), kArrowBlue, 4.0);
            break;
        case Picture::Home: {
            p.setPen(outline());
            p.setBrush(QColor(235, 228, 210));
            p.drawRect(QRectF(3.5, 7.5, 9, 7));
            p.setBrush(QColor(190, 50, 40));
            // The roof is drawn after the walls, so it covers their top edge.
            p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(8, 1.5), QPointF(15, 8)}));
            p.setBrush(QColor(120, 80, 40));
            p.drawRect(QRectF(6.8, 10, 2.6, 4.5));
            break;
        }
        case Picture::BootSector:
            document(p, QRectF(1, 1, 10, 14));
            p.setPen(outline());
            p.setBrush(QColor(220, 40, 40));
            p.drawPie(QRectF(6, 6, 9.5, 9.5), 30 * 16, 60 * 16);
            p.setBrush(Qt::NoBrush);
            // The wedge is filled first and the circle's outline drawn over it with no brush, so
            // the disc itself stays unfilled.
            p.drawEllipse(QRectF(6, 6, 9.5, 9.5));
            break;
        case Picture::Mbr:
            platter(p, QRectF(1, 1, 14, 14), true);
            break;
        case Picture::Power: {
            p.setPen(QPen(QColor(200, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // The arc starts at 125 degrees and sweeps 290, ending at 55, which leaves a 70-degree
            // gap centred on the top for the vertical stroke.
            p.drawArc(QRectF(2.5, 3, 11, 11), 125 * 16, 290 * 16);
            p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
            break;
        }
        case Picture::BootMenu: {
            p.setPen(outline());
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            for (int i = 0; i < 4; ++i) {
                const double y = 4 + i * 3;
                // The lines lie at y 4, 7, 10 and 13. The third (i == 2) gets a blue bar and a
                // white line, marking it as the selected entry.
                if (i == 2) p.fillRect(QRectF(2.2, y - 1.3, 11.6, 2.6), QColor(30, 100, 200));
                p.setPen(QPen(i == 2 ? Qt::white : QColor(90, 90, 90), 1.0));
                p.drawLine(QPointF(3.5, y), QPointF(12.5, y));
            }
            break;
        }
        case Picture::Refresh: {
            p.setPen(QPen(kArrowGreen, 2.0, Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            // The arc runs from 100 to 350 degrees; the triangle at the top is its arrowhead.
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 250 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(kArrowGreen);
            p.drawPolygon(QPolygonF({QPointF(6.5, 0), QPointF(10.5, 2.6), QPointF(6.5, 5.5)}));
            break;
        }
        case Picture::CheckDisk:
            hardDrive(p, QRectF(1, 7, 13, 7));
            p.setPen(QPen(kArrowGreen, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({QPointF(5, 3.5), QPointF(8, 6.5), QPointF(14.5, 0.8)}));
            break;
        case Picture::Details: {
            p.setPen(QPen(QColor(20, 60, 150), 0.8));
            p.setBrush(QColor(60, 120, 220));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            letter(p, "i", QRectF(4, 3, 8, 10), Qt::white);
            break;
        }
        case Picture::Defrag: {
            const QColor used(40, 90, 200), free(230, 60, 200);
            for (int i = 0; i < 9; ++i) {
                // A 3 x 3 grid of 4-unit cells on a 5-unit pitch; cell i is in column i % 3 and
                // row i / 3, so cell 4 starts at (6, 6). Cells 0 to 4 use the first colour.
                const QRectF cell(1 + (i % 3) * 5, 1 + (i / 3) * 5, 4, 4);
                p.fillRect(cell, i < 5 ? used : free);
                p.setPen(QPen(kOutline, 0.4));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell);
            }
            break;
        }
        case Picture::Browse:
            folder(p, QRectF(1, 3, 14, 11));
            break;
        case Picture::RowOk:
            p.setPen(QPen(QColor(0, 120, 0), 0.8));
            p.setBrush(QColor(0, 192, 0));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
            break;
        case Picture::RowChanged:
            p.setPen(QPen(QColor(170, 80, 0), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(QColor(255, 128, 0));
            p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15.2, 14.5), QPointF(0.8, 14.5)}));
            p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
            p.drawPoint(QPointF(8, 12.3));
            break;
        case Picture::RowCritical:
            p.setPen(QPen(QColor(140, 0, 0), 0.8));
            p.setBrush(QColor(255, 0, 0));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 5), QPointF(11, 11));
            p.drawLine(QPointF(11, 5), QPointF(5, 11));
            break;
    }
}

}  // namespace

QPixmap drawnPixmap(Picture picture, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid onto the square pixmap: size 32 gives a scale of 2 and size 20 a scale
    // of 1.25.
    p.scale(size / 16.0, size / 16.0);
    draw(p, picture);
    return pixmap;
}

QIcon drawnIcon(Picture picture) {
    QIcon icon;
    // Adds one pixmap each at 16, 20 and 32 pixels, so QIcon can use the closest one for each
    // place it is shown.
    for (int size : {16, 20, 32}) icon.addPixmap(drawnPixmap(picture, size));
    return icon;
}

}  // namespace sectorama::ui
