/*
 * Draws the program's picture and the upgrade button's picture with QPainter on transparent square
 * pixmaps. The program picture is laid out once in a 128-unit square by PaintProgramPicture, which
 * both DrawProgramPicture and DrawProgramIcon call; the upgrade picture uses its own 32-unit grid.
 */
#include "update/UpdatePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap DrawProgramPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    PaintProgramPicture(p, size);
    return pixmap;
}

QIcon DrawProgramIcon() {
    QIcon icon;
    // Each size is painted afresh from the vector drawing, not scaled from one bitmap.
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawProgramPicture(size));
    return icon;
}

void PaintProgramPicture(QPainter& p, int size) {
    // The transforms below are undone by restore at the end, so the caller's painter keeps its own
    // state.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 128-unit layout onto the square: at size 32, one unit is 0.25 pixels.
    p.scale(size / 128.0, size / 128.0);
    // The drawing spans x 8.5..124 and y -15..119.5 (the outer signal arc rises above the
    // box): scaled to fit whole, so that no size of the desktop icon cuts it off.
    p.translate(64, 64);
    p.scale(0.922, 0.922);
    // The drawing's middle is x 66.25, y 52.25. Its height of 134.5 units times 0.922 is about
    // 124, which fits within 128 around the centre 64, 64.
    p.translate(-66.25, -52.25);

    // Signal arcs above the antenna.
    p.setPen(QPen(QColor(0, 150, 220), 6, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, so each arc runs from 30 to 150 degrees about (88,
    // 26). The outer one, r 38 plus half of the 6-wide pen, reaches y -15.
    for (int r : {14, 26, 38}) p.drawArc(QRectF(88 - r, 26 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    // Antenna.
    p.setPen(QPen(QColor(60, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(88, 30), QPointF(88, 58));
    p.setBrush(QColor(220, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(88, 28), 5, 5);

    // The controller box.
    QLinearGradient body(0, 56, 0, 120);
    body.setColorAt(0, QColor(90, 110, 140));
    body.setColorAt(1, QColor(40, 55, 80));
    p.setBrush(body);
    p.setPen(QPen(QColor(25, 35, 50), 3));
    p.drawRoundedRect(QRectF(10, 56, 108, 62), 10, 10);
    // Display with "MQTT" bars.
    p.setBrush(QColor(180, 230, 180));
    p.setPen(QPen(QColor(20, 60, 20), 2));
    p.drawRoundedRect(QRectF(22, 68, 56, 26), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 100, 40));
    // Bar i is 4.5 × (i + 1) high with its bottom at y 88, so the four bars rise 4.5, 9, 13.5 and
    // 18.
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(28 + i * 12, 88 - (i + 1) * 4.5, 8, (i + 1) * 4.5));
    // Status lamps.
    const QColor lamps[] = {QColor(60, 220, 60), QColor(250, 200, 40), QColor(240, 70, 50)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lamps[i]);
        // i % 2 picks the column and i / 2 the row, which puts the lamps at (92, 74), (106, 74)
        // and (92, 90).
        p.drawEllipse(QPointF(92 + (i % 2) * 14, 74 + (i / 2) * 16), 5, 5);
    }
    // Terminal strip.
    p.setBrush(QColor(200, 200, 200));
    for (int i = 0; i < 7; ++i) p.drawRect(QRectF(22 + i * 12, 102, 8, 8));
    p.restore();
}

QPixmap DrawUpgradePicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // Tray.
    p.setPen(QPen(QColor(70, 70, 70), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tray;
    tray.moveTo(4, 20);
    tray.lineTo(4, 28);
    tray.lineTo(28, 28);
    tray.lineTo(28, 20);
    p.drawPath(tray);
    // Arrow.
    QPainterPath arrow;
    arrow.moveTo(12, 3);
    arrow.lineTo(20, 3);
    arrow.lineTo(20, 13);
    arrow.lineTo(26, 13);
    arrow.lineTo(16, 24);
    arrow.lineTo(6, 13);
    arrow.lineTo(12, 13);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(20, 90, 20), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(60, 180, 60));
    p.drawPath(arrow);
    return pixmap;
}
