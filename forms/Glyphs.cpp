/*
 * Turns a Glyph into painted shapes: icon requests one pixmap per size, pixmap prepares a scaled
 * painter on a transparent image, and draw picks the routine for the glyph. The routines build on
 * shared page, magnifier and arrow helpers. Pen and brush stay as the last call left them, so a
 * routine sets what it needs again after a helper. Later shapes cover earlier ones, which makes
 * the order of calls part of the picture.
 */
#include "forms/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace glyphs {

namespace {

const QColor kOutline(80, 80, 80);
const QColor kNavy(0, 0, 128);

void drawPage(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

void drawMagnifier(QPainter& p, QPointF centre, qreal radius, qreal handle)
{
    // The handle goes first so that the rim covers its inner end. An offset of 0.72 radius on both
    // axes lies about 1.02 radii from the centre, just on the rim.
    p.setPen(QPen(QColor(90, 60, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    const qreal d = radius * 0.72;
    p.drawLine(centre + QPointF(d, d), centre + QPointF(d + handle, d + handle));
    p.setPen(QPen(kNavy, 1.5));
    p.setBrush(QColor(170, 210, 255));
    p.drawEllipse(centre, radius, radius);
}

void drawArrowRight(QPainter& p, const QColor& colour, qreal left, qreal right, qreal y)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The shaft ends 3 units before the tip and the head starts 4 before it; this overlap of one
    // unit leaves no antialiased seam between them.
    p.drawRect(QRectF(left, y - 1.2, right - left - 3, 2.4));
    p.drawPolygon(QPolygonF({QPointF(right - 4, y - 3.8), QPointF(right, y), QPointF(right - 4, y + 3.8)}));
}

void drawExit(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setBrush(QColor(160, 82, 45));
    p.drawPolygon(QPolygonF({QPointF(2.5, 1.5), QPointF(7.5, 3.5), QPointF(7.5, 15.5), QPointF(2.5, 14.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 215, 0));
    p.drawEllipse(QPointF(6.3, 9), 0.8, 0.8);
    drawArrowRight(p, QColor(200, 30, 30), 8.5, 15.8, 8);
}

void drawPreview(QPainter& p)
{
    // Edges sit on half units so that a 1-unit pen fills whole pixels at size 16: centred on 1.5,
    // it covers 1 to 2.
    drawPage(p, QRectF(1.5, 0.5, 10, 13));
    p.setPen(QPen(QColor(120, 140, 170), 1));
    for (qreal y : {3.5, 5.5, 7.5})
        p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
    drawMagnifier(p, QPointF(10, 10), 3.3, 2.6);
}

void drawPrint(QPainter& p)
{
    drawPage(p, QRectF(4.5, 0.5, 7, 6));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(185, 185, 185));
    p.drawRoundedRect(QRectF(0.5, 5.5, 15, 6.5), 1.2, 1.2);
    // Painted after the body, whose lower edge is at 12, so this sheet from 9.5 down appears to
    // come out of the front.
    drawPage(p, QRectF(3.5, 9.5, 9, 6));
    p.setPen(QPen(QColor(120, 140, 170), 1));
    p.drawLine(QPointF(5, 12), QPointF(11, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 170, 0));
    p.drawEllipse(QPointF(13.2, 7.6), 0.9, 0.9);
}

void drawExport(QPainter& p)
{
    drawPage(p, QRectF(0.5, 0.5, 10, 14));
    p.setPen(QPen(QColor(0, 128, 0), 1));
    for (qreal y : {3.5, 6.5, 9.5})
        p.drawLine(QPointF(2, y), QPointF(9, y));
    p.drawLine(QPointF(5.5, 2), QPointF(5.5, 12));
    drawArrowRight(p, QColor(0, 140, 0), 7.5, 15.8, 11.5);
}

void drawMail(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(255, 248, 220));
    p.drawRect(QRectF(0.5, 3.5, 15, 10));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(0.5, 3.5), QPointF(8, 9.5), QPointF(15.5, 3.5)}));
}

void drawFind(QPainter& p)
{
    drawMagnifier(p, QPointF(6.5, 6.5), 4.8, 5);
}

void drawDetails(QPainter& p)
{
    drawPage(p, QRectF(1.5, 0.5, 13, 15));
    for (qreal y : {3.5, 7.0, 10.5, 13.5}) {
        // Both are set again on each row, because the line below needs a pen and the square must
        // have no outline.
        p.setPen(Qt::NoPen);
        p.setBrush(kNavy);
        p.drawRect(QRectF(3, y - 1, 2, 2));
        p.setPen(QPen(QColor(120, 140, 170), 1));
        p.drawLine(QPointF(6.5, y), QPointF(12.5, y));
    }
}

void drawChart(QPainter& p)
{
    p.setPen(Qt::NoPen);
    const struct { qreal x, top; QColor colour; } bars[] = {
        {2.5, 8, QColor(200, 40, 40)}, {6.5, 3.5, QColor(0, 150, 0)}, {10.5, 6, QColor(30, 80, 200)}};
    for (const auto& bar : bars) {
        p.setBrush(bar.colour);
        // Height is measured up from a baseline at 14, so a top of 3.5 gives a bar 10.5 high.
        p.drawRect(QRectF(bar.x, bar.top, 3, 14 - bar.top));
    }
    p.setPen(QPen(kOutline, 1.2));
    p.drawPolyline(QPolygonF({QPointF(1, 0.5), QPointF(1, 14.5), QPointF(15.5, 14.5)}));
}

void draw(QPainter& p, Glyph glyph)
{
    switch (glyph) {
    case Glyph::Exit: drawExit(p); break;
    case Glyph::Preview: drawPreview(p); break;
    case Glyph::Print: drawPrint(p); break;
    case Glyph::Export: drawExport(p); break;
    case Glyph::Mail: drawMail(p); break;
    case Glyph::Find: drawFind(p); break;
    case Glyph::Details: drawDetails(p); break;
    case Glyph::Chart: drawChart(p); break;
    }
}

} // namespace

QPixmap pixmap(Glyph glyph, int size, qreal devicePixelRatio)
{
    // The ratio enlarges only the backing store: size 16 at ratio 2 gives 32 x 32 pixels, while
    // the painter still works in 16 units.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it must be cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p, glyph);
    return pm;
}

QIcon icon(Glyph glyph)
{
    QIcon result;
    // Each size is drawn afresh, keeping small ones sharper than a shrunken bitmap. QIcon does not
    // enlarge a pixmap, so 32 is the upper limit.
    for (int size : {12, 14, 16, 24, 32})
        result.addPixmap(pixmap(glyph, size));
    return result;
}

} // namespace glyphs
