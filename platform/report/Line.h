#pragma once
#include "platform/report/Component.h"

#include <QColor>

namespace trep {

// A rule along one edge of its frame, drawn inside the frame.
class Line : public Component {
public:
    enum class Position { Top, Bottom, Left, Right };

    Line(const QRectF& rectMm, Position position, double weightPt)
        : Component(Kind::Line, rectMm), m_position(position), m_weightPt(weightPt) {}

    Position position() const { return m_position; }
    double weightPt() const { return m_weightPt; }
    Line& setWeight(double points) { m_weightPt = points; return *this; }
    const QColor& color() const { return m_color; }
    Line& setColor(const QColor& color) { m_color = color; return *this; }

    // The frame follows the band's printed height (column rules of a band that
    // grows); on a band split over pages each part gets its rule.
    bool stretchWithBand() const { return m_stretchWithBand; }
    Line& setStretchWithBand(bool on = true) { m_stretchWithBand = on; return *this; }

private:
    Position m_position;
    double m_weightPt;
    QColor m_color = Qt::black;
    bool m_stretchWithBand = false;
};

} // namespace trep
