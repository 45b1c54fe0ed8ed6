#pragma once
#include <QRectF>
#include <QString>

namespace trep {

enum class Align : unsigned char { Left, Center, Right };

// Something placed in a band or region. Positions and sizes are millimetres
// from the top left of the band (or region) that holds it.
class Component {
public:
    enum class Kind { Label, DBText, DBCalc, SystemVariable, Image, Line, Shape, Memo, Region, SubReport, Chart };

    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Kind kind() const { return m_kind; }

    const QRectF& rect() const { return m_rect; }
    void setRect(const QRectF& rectMm) { m_rect = rectMm; }
    double left() const { return m_rect.left(); }
    double top() const { return m_rect.top(); }
    double width() const { return m_rect.width(); }
    double height() const { return m_rect.height(); }
    double bottom() const { return m_rect.top() + m_rect.height(); }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Components whose printed height depends on their contents and that may
    // run over a page break: stretching memos, regions and sub-reports.
    virtual bool isFlow() const { return false; }

protected:
    Component(Kind kind, const QRectF& rectMm) : m_kind(kind), m_rect(rectMm) {}

private:
    Kind m_kind;
    QRectF m_rect;
    bool m_visible = true;
    QString m_name;
};

} // namespace trep
