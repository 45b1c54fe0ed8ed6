/*
 * Builds the components of a band or region and answers whether their printed height can vary.
 * Each add function makes one component on the heap and passes it to adopt, which appends it to
 * the owned list and returns a reference. That reference stays valid while the container lives,
 * because growing the list moves only the owning pointers. Components keep the order in which they
 * were added.
 */
#include "platform/report/Container.h"

#include "platform/report/Region.h"
#include "platform/report/SubReport.h"

namespace trep {

Container::~Container() = default;

Label& Container::addLabel(const QRectF& rectMm, const QString& text, const Font& font, Align align)
{
    return adopt(std::make_unique<Label>(rectMm, text, font, align));
}

DBText& Container::addDBText(const QRectF& rectMm, const QString& field, const Font& font, Align align,
                             const QString& mask)
{
    return adopt(std::make_unique<DBText>(rectMm, field, font, align, mask));
}

DBCalc& Container::addDBCalc(const QRectF& rectMm, CalcFunction function, const QString& field, const Font& font,
                             Align align, const QString& mask)
{
    return adopt(std::make_unique<DBCalc>(rectMm, function, field, font, align, mask));
}

SystemVariable& Container::addSystemVariable(const QRectF& rectMm, SystemValue value, const Font& font, Align align)
{
    return adopt(std::make_unique<SystemVariable>(rectMm, value, font, align));
}

Memo& Container::addMemo(const QRectF& rectMm, const QString& field, const Font& font)
{
    return adopt(std::make_unique<Memo>(rectMm, field, font));
}

Image& Container::addImage(const QRectF& rectMm)
{
    return adopt(std::make_unique<Image>(rectMm));
}

Line& Container::addLine(const QRectF& rectMm, Line::Position position, double weightPt)
{
    return adopt(std::make_unique<Line>(rectMm, position, weightPt));
}

Line& Container::addHLine(double left, double top, double width, double weightPt)
{
    // Points to millimetres, at 72 points to an inch of 25.4 mm: the default 0.75 pt gives a frame
    // about 0.265 mm high.
    const double thickness = weightPt * 25.4 / 72.0;
    return addLine(QRectF(left, top, width, thickness), Line::Position::Top, weightPt);
}

Line& Container::addVLine(double left, double top, double height, double weightPt)
{
    // Same conversion as in addHLine, but the thickness becomes the frame's width: 1.5 pt gives
    // about 0.529 mm.
    const double thickness = weightPt * 25.4 / 72.0;
    return addLine(QRectF(left, top, thickness, height), Line::Position::Left, weightPt);
}

Shape& Container::addShape(const QRectF& rectMm, const QColor& fill)
{
    return adopt(std::make_unique<Shape>(rectMm, fill));
}

Region& Container::addRegion(const QRectF& rectMm)
{
    return adopt(std::make_unique<Region>(rectMm));
}

SubReport& Container::addSubReport(const QRectF& rectMm, const Pipeline* pipeline)
{
    return adopt(std::make_unique<SubReport>(rectMm, pipeline));
}

Chart& Container::addChart(const QRectF& rectMm, Chart::Style style)
{
    return adopt(std::make_unique<Chart>(rectMm, style));
}

// Asks only the direct components and stops at the first that flows. Visibility is not considered,
// so a hidden flow still counts; an empty container gives false.
bool Container::hasFlows() const
{
    for (const auto& c : m_components)
        if (c->isFlow())
            return true;
    return false;
}

} // namespace trep
