/*
 * Holds the look of a rectangle in a report: its fill, its outline and whether it stretches with
 * its band. The setters return the shape, so calls can be chained.
 */
#pragma once
#include "platform/report/Component.h"

#include <QColor>

namespace trep {

// A rectangle, filled and/or outlined (the black title bars).
class Shape : public Component {
public:
    Shape(const QRectF& rectMm, const QColor& fill) : Component(Kind::Shape, rectMm), m_fill(fill) {}

    const QColor& fill() const { return m_fill; }
    Shape& setFill(const QColor& fill) { m_fill = fill; return *this; }

    // Outline; a weight of 0 draws none.
    const QColor& penColor() const { return m_penColor; }
    // In points, unlike the rectangle, which is in millimetres.
    double penWeightPt() const { return m_penWeightPt; }
    // Sets both values at once: passing weight 0 removes the outline but still replaces the
    // colour.
    Shape& setPen(const QColor& color, double weightPt) { m_penColor = color; m_penWeightPt = weightPt; return *this; }

    bool stretchWithBand() const { return m_stretchWithBand; }
    Shape& setStretchWithBand(bool on = true) { m_stretchWithBand = on; return *this; }

private:
    QColor m_fill;
    QColor m_penColor = Qt::black;
    double m_penWeightPt = 0;
    bool m_stretchWithBand = false;
};

} // namespace trep
